// The library's id of a VGA system, found on first use, and the library display that the
// system would keep of its own (no step makes one, so it stays 0).
#pragma once

class VgaSystem;

class LibrarySystemLink {
public:
    explicit LibrarySystemLink(VgaSystem* owner) : owner_(owner) {}
    ~LibrarySystemLink();
    LibrarySystemLink(const LibrarySystemLink&) = delete;
    LibrarySystemLink& operator=(const LibrarySystemLink&) = delete;

    long GetLibrarySystem();
    long GetLibraryDisplay();
    void BindLibrarySystem();
    void ForgetLibrarySystem() { systemId_ = 0; }
    void FreeLibraryDisplay();

    long TrackingFlags() const { return trackingFlags_; }
    void SetTrackingFlags(long flags) { trackingFlags_ = flags; }
    // The light window-event hooks may be used: the adapter has DirectDraw and the system
    // tracks windows the enhanced way.
    bool LightHooks() const { return lightHooks_ != 0; }
    void ClearLightHooks() { lightHooks_ = 0; }

private:
    long systemId_ = 0;
    long displayId_ = 0;
    long trackingFlags_ = 0x10000000;
    VgaSystem* owner_;
    unsigned char lightHooks_ = 0;
};
