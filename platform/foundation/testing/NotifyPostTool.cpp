// A device tool for the tests: posts each argument as a Darwin notification, from a process of
// its own, and exits 3 when a post reached nobody.
#include "foundation/NotifyCenter.h"

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i)
        if (!ns::NotifyCenter::darwin().post(argv[i])) status = 3;
    return status;
}
