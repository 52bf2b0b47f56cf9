// The preview as the window sees it. The preview library implements it behind its OpenGL
// control; the window holds one reference from the moment it asks the control for it until
// the program ends, and skips every call while it has none.
#pragma once

#include "descriptors/descriptors.h"
#include "gamedata/asset_store.h"

namespace tarvox {

class IRenderWindow {
  public:
    virtual ~IRenderWindow() = default;
    // Creates the drawing state (shaders, buffers, projection) for the control's size at the
    // time of the call; called again, it releases everything first. Needs the control shown.
    virtual bool Initialize(const AssetStore* store) = 0;
    virtual void Shutdown() = 0;
    // Asks for one frame; nothing while no drawing state exists. The preview draws by itself
    // whenever its picture changes (a load, the camera, a resize, an expose), and only then.
    virtual void Render() = 0;
    // Shows the actor's model (the descriptor entry name, e.g. "Soldier_Head.adr"). A null name
    // empties the pane and the description.
    virtual bool LoadActor(const char* actorName, const MaterialLibrary* library) = 0;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    // The description of the loaded model; never null.
    virtual const char* GetInfoText() const = 0;
};

}  // namespace tarvox
