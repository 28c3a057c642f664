#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "media/camera/OzraNv12FrameSnapshot.h"
#include "platform/render/Nv12PlaneDraw.h"
#include "platform/render/RenderDevice.h"

// The drawing side of the cast view: device and swap chain on the view's
// window, the NV12-to-RGB pipeline, two sets of plane textures used in turn,
// upload, drawing with aspect fit and rotation, presentation, and the
// rebuild of everything after a failed presentation while local media
// plays (retries after 100, 200, 400, 800, 1600 and then every 2000 ms).
//
// Everything the presenter needs from the view and from the system comes in
// through Environment, so tests drive it with injected failures, an injected
// clock and timers they fire themselves.
//
// Threads: the GUI thread only, except that handlePresentFailure() reads the
// frame exchange under the frame-data lock.
namespace media {

class CastViewPresenter {
public:
    struct Environment {
        std::function<bool()> hasWindow;                  // the native window exists
        std::function<std::pair<int, int>()> clientSize;  // client area in pixels
        std::function<std::uint64_t()> tickMs;            // monotonic milliseconds
        // Starts a single-shot timer bound to the view.
        std::function<void(int delayMs, std::function<void()> fire)> startTimer;
        std::function<void()> requestRepaint;
        std::function<int()> rotation;                       // degrees
        std::function<std::array<float, 16>()> modelMatrix;  // row-major
        std::function<bool()> videoReady;
        platform::RenderFaultHook faults;
    };

    static constexpr std::array<int, 6> kRetryDelaysMs = {100, 200, 400, 800, 1600, 2000};

    explicit CastViewPresenter(Environment environment);
    ~CastViewPresenter();

    void ensureD3DResources();
    void ensureTextures(int width, int height);
    // Copies the frame's bytes into the set not being drawn.
    void uploadFrame(const std::uint8_t* bytes, int width, int height);
    // The same for a snapshot, without a copy: the set keeps a reference to
    // the snapshot (which no one writes while referenced) and draws from its
    // bytes. Only the drawn set holds one; a set that stops being drawn lets
    // its snapshot go.
    void uploadSnapshot(const SnapshotRef& snapshot);
    // Copies the drawn snapshot's bytes into the set's own textures and
    // lets the snapshot go (the view's pool needs it back); false when no
    // snapshot is held or the copy cannot be made.
    bool releaseSnapshot();
    bool holdsSnapshot() const;
    void renderFrame();
    void resizeSwapChain();
    void releaseD3DResources();
    void clearRecoveryState();

    bool ready() const { return d3dReady_; }
    bool frameUploaded() const { return frameUploaded_; }
    int currentTextureSet() const { return currentTextureSet_; }
    int textureWidth() const { return textureWidth_; }
    int textureHeight() const { return textureHeight_; }
    int chromaWidth() const { return chromaWidth_; }
    int chromaHeight() const { return chromaHeight_; }
    bool recovering() const { return recovering_; }
    int recoveryAttempts() const { return recoveryAttempts_; }
    std::uint64_t nextRecoveryTick() const { return nextRecoveryTick_; }
    // The last presented image (0xFFRRGGBB pixels), its size, and how many
    // presents have happened; empty before the first present.
    const std::vector<std::uint32_t>* lastPresented() const;
    int presentedWidth() const;
    int presentedHeight() const;
    std::uint64_t presentCount() const;
    // Uploaded frames that a newer upload replaced before any present showed
    // them (frames the view dropped for presentation).
    std::uint64_t framesReplacedUnpresented() const { return framesReplacedUnpresented_; }

private:
    struct TextureSet {
        std::unique_ptr<platform::RenderTexture> luma;
        std::unique_ptr<platform::RenderTexture> chroma;
        bool lumaView = false;
        bool chromaView = false;
        // The uploaded frame when it came as a snapshot; the textures hold
        // it otherwise.
        SnapshotRef snapshot;
        bool complete() const { return luma && chroma && lumaView && chromaView; }
        platform::TextureView lumaPlane() const;
        platform::TextureView chromaPlane() const;
    };

    // The set an upload of w x h goes into (the one not being drawn), or -1
    // when the upload must not happen.
    int uploadTarget(const std::uint8_t* bytes, int width, int height) const;
    // Copies a frame into the set's textures, through the device's maps
    // (which may fail) or straight into the texels.
    bool copyIntoSet(TextureSet& set, const std::uint8_t* bytes, int width, int height,
                     bool throughMaps);
    void finishUpload(int target);

    bool createRenderTarget();
    bool createPipeline();
    void handlePresentFailure(std::int32_t hr);
    void scheduleRecoveryRetry();
    void releaseTextureSets();
    bool localMedia() const;
    bool step(platform::RenderStep step, const char* failureText);

    Environment env_;
    std::unique_ptr<platform::RenderDevice> device_;
    std::unique_ptr<platform::RenderSwapChain> swapChain_;
    // The last swap chain's presented image, kept after a release so the
    // view still shows (and tests still read) what was presented.
    std::vector<std::uint32_t> keptImage_;
    int keptWidth_ = 0;
    int keptHeight_ = 0;
    std::uint64_t presentCount_ = 0;
    bool uploadPresented_ = false;  // the current upload has been presented
    std::uint64_t framesReplacedUnpresented_ = 0;
    bool renderTarget_ = false;
    bool vertexShader_ = false;
    bool pixelShader_ = false;
    bool inputLayout_ = false;
    bool vertexBuffer_ = false;
    bool constantBuffer_ = false;
    bool sampler_ = false;
    std::array<float, 16> constants_{};
    platform::Nv12DrawScratch drawScratch_;
    std::array<TextureSet, 2> sets_;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int chromaWidth_ = 0;
    int chromaHeight_ = 0;
    int currentTextureSet_ = -1;
    bool frameUploaded_ = false;
    bool d3dReady_ = false;

    bool recovering_ = false;
    int recoveryAttempts_ = 0;
    std::uint64_t nextRecoveryTick_ = 0;
    std::uint64_t recoveryGeneration_ = 0;
    std::vector<std::uint8_t> savedFrame_;
    int savedWidth_ = 0;
    int savedHeight_ = 0;
};

}  // namespace media
