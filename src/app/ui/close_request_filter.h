// The window manager's close request while a modal dialog is open. Qt only raises the dialog
// then; the program is to end at any close request, so the filter hands it to the window, which
// ends the dialogs and closes.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace tarvox {

class CloseRequestFilter final : public QAbstractNativeEventFilter {
  public:
    // Installed on the application for as long as it lives; `onClose` runs on the window's
    // thread, after the event that asked.
    CloseRequestFilter(QWidget* window, std::function<void()> onClose);
    ~CloseRequestFilter() override;

    CloseRequestFilter(const CloseRequestFilter&) = delete;
    CloseRequestFilter& operator=(const CloseRequestFilter&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    QPointer<QWidget> window_;
    std::function<void()> onClose_;
    std::uint32_t protocols_ = 0;     // the WM_PROTOCOLS atom; 0 off X11
    std::uint32_t deleteWindow_ = 0;  // WM_DELETE_WINDOW
};

}  // namespace tarvox
