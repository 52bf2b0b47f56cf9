// The render window: the drawing state of the preview behind the IRenderWindow interface.
#pragma once

#include "app/render_window.h"

#include <atomic>
#include <string>

namespace tarvox {

class PreviewControl;

class CRenderWindow final : public IRenderWindow {
public:
    explicit CRenderWindow(PreviewControl* control);

    bool Initialize(const AssetStore* store) override;
    void Shutdown() override;
    void Render() override;
    bool LoadActor(const char* actorName, const MaterialLibrary* library) override;
    void AddRef() override;
    void Release() override;
    const char* GetInfoText() const override;

    // The control is going away; nothing may touch it afterwards.
    void DetachControl();

private:
    ~CRenderWindow() override;

    PreviewControl* control_ = nullptr;
    std::atomic<int> references_{1};
    std::string infoText_;
};

}  // namespace tarvox
