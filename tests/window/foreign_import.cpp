// A program that imports a library the system may take from the program's
// own folder (version.dll): the import check must refuse it.
#include <windows.h>

int wmain() { return static_cast<int>(GetFileVersionInfoSizeW(L"VT4Hire.exe", nullptr)); }
