// Helpers of the window tests: bounded waits on the event loop, a render window that records
// what the window asks of it, and readers of the window's lists.
#pragma once

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QThread>
#include <functional>
#include <string>
#include <vector>

#include "app/render_window_interface.h"
#include "app/ui/main_dialog.h"

// Qt's own way of offering a key press to the shortcuts first, as a press from the keyboard is
// (the widget test library does the same).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace tarvox::uitest {

// A key pressed with modifiers as the keyboard presses it: the window's shortcuts see it first.
inline void PressKey(QObject* target, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString()) {
    if (qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text, false, 1)) return;
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &event);
}

// Runs the event loop until `done` holds or the bound passes; whether it held.
inline bool WaitUntil(const std::function<bool()>& done, int boundMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

class FakeRenderWindow final : public IRenderWindow {
  public:
    bool Initialize(const AssetStore* store) override {
        initializedWith.push_back(store);
        return true;
    }
    void Shutdown() override {}
    void Render() override { ++renders; }
    bool LoadActor(const char* actorName, const MaterialLibrary* library) override {
        if (actorName == nullptr) {
            ++unloads;
            info.clear();
            return false;
        }
        loaded.emplace_back(actorName);
        loadedWith = library;
        info = std::string("Model of ") + actorName;
        return true;
    }
    void AddRef() override { ++references; }
    void Release() override { --references; }
    const char* GetInfoText() const override { return info.c_str(); }

    std::vector<const AssetStore*> initializedWith;
    std::vector<std::string> loaded;
    const MaterialLibrary* loadedWith = nullptr;
    std::string info;
    int renders = 0;
    int unloads = 0;     // loads of no actor: the pane emptied
    int references = 1;  // the control's own
};

// A plain widget stands in for the preview control, so that no OpenGL is needed.
inline PreviewFactory FakePreviewFactory(FakeRenderWindow& window) {
    return PreviewFactory{[](QWidget* parent) { return new QWidget(parent); },
                          [&window](QWidget*) {
                              window.AddRef();
                              return static_cast<IRenderWindow*>(&window);
                          }};
}

inline std::vector<std::string> ListLines(const QAbstractItemModel* model) {
    std::vector<std::string> lines;
    if (model == nullptr) return lines;
    for (int row = 0; row < model->rowCount(); ++row)
        lines.push_back(model->index(row, 0).data().toString().toStdString());
    return lines;
}

inline std::vector<std::string> LogLines(const QListWidget* log) {
    return ListLines(log != nullptr ? log->model() : nullptr);
}

inline void SendKey(QObject* target, QEvent::Type type, int key, const QString& text, bool autoRepeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace tarvox::uitest
