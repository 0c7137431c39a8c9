// A library for DynamicLoader_test to load by device path.
extern "C" int corbelleProbe() { return 42; }
