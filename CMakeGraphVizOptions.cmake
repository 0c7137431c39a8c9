# What `cmake --graphviz` draws: the project's own libraries and programs and how they link,
# without tests, benchmarks or the system's packages, so the layers stand out.
set(GRAPHVIZ_GRAPH_NAME "Corbelle")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS ".*_test$" ".*_bench$" "^gnu_runtime_bench$" "^fuzz_.*" ".*_fuzz$")
