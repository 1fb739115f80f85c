/* The patch's proxy DLLs as the Wine end-to-end test sees them: built as
   ddraw.dll and as dinput.dll, each exporting a marker the probe looks for.
   No C runtime, like the probe itself. */
#include <windows.h>

__declspec(dllexport) int VT4ProbeMarker(void) { return 4; }

BOOL WINAPI MarkerEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
