// A program that only waits: the process-check tests start copies of it under
// other names. It ends by itself after a minute in case a test cannot end it.
#include <windows.h>

int main() {
    Sleep(60 * 1000);
    return 0;
}
