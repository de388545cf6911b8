#include "platform/testing/standin_window.h"

#include "platform/win32/windows_api.h"

namespace platform::testing {

std::u16string RawCommandLine() {
    const wchar_t* line = ::GetCommandLineW();
    return std::u16string(line, line + std::char_traits<wchar_t>::length(line));
}

void RunMessageLoop(unsigned milliseconds) {
    const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"Quorvel", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                          nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // Shown, as Quorvel's own window is: a desktop sees it appear (Wine maps it on X).
    if (window != nullptr) {
        ::ShowWindow(window, SW_SHOWNORMAL);
    }
    // A timer with no window posts WM_TIMER to this thread's queue under the returned id, so the
    // loop stops at this timer and not at another one.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, milliseconds, nullptr);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.wParam == timer) {
            break;
        }
        ::DispatchMessageW(&message);
    }
    ::KillTimer(nullptr, timer);
    if (window != nullptr) {
        ::DestroyWindow(window);
    }
}

}  // namespace platform::testing
