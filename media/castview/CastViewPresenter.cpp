/*
 * Shows NV12 frames in a window. ensureD3DResources() builds the device, swap chain and pipeline,
 * ensureTextures() makes two texture sets for a frame size, an upload fills the set that is not
 * being drawn, and renderFrame() draws the current set and presents it. Device steps are checked
 * for a result code, and a failed build releases everything so that a later call starts afresh.
 * With local media a failed present also saves the displayed frame and starts timed rebuilds,
 * which end only when a present succeeds.
 */
#include "media/castview/CastViewPresenter.h"

#include <algorithm>
#include <cstring>

#include <QDebug>

#include "media/frames/FrameExchange.h"
#include "receivers/castsource/CastSession.h"

namespace media {

using platform::RenderStep;

namespace {

// The unsigned cast prints a negative code as its eight hex digits: -2147467259 gives 0x80004005.
QString hex(std::int32_t hr) {
    return QStringLiteral("0x%1").arg(static_cast<std::uint32_t>(hr), 8, 16, QLatin1Char('0'));
}

// O x M, where O = ortho(-1, 1, -1, 1, -1, 1) only flips z.
std::array<float, 16> withOrtho(const std::array<float, 16>& model) {
    std::array<float, 16> out = model;
    // An identity model comes out with -1 at index 10 and is otherwise unchanged.
    for (int c = 0; c < 4; ++c) {
        out[8 + c] = -model[8 + c];
    }
    return out;
}

}  // namespace

CastViewPresenter::CastViewPresenter(Environment environment) : env_(std::move(environment)) {
}

CastViewPresenter::~CastViewPresenter() {
    releaseD3DResources();
}

// Read afresh on each call, so the answer can change between two checks within one method.
bool CastViewPresenter::localMedia() const {
    return receivers::currentCastSource.load() == receivers::CastSourceKind::LocalMedia;
}

// Before a device exists the fault hook answers instead, and with no hook the step succeeds. Any
// code other than 0 counts as failure, positive ones included.
bool CastViewPresenter::step(RenderStep which, const char* failureText) {
    const std::int32_t hr =
        device_ ? device_->check(which) : (env_.faults ? env_.faults(which) : 0);
    if (hr != 0) {
        qWarning().noquote() << failureText << hex(hr);
        return false;
    }
    return true;
}

// A swap chain that has not presented yet has no picture to give, so the one kept from an earlier
// chain is returned until it has. Null means that nothing was ever presented. The pointer refers
// to storage that a later present or release may change.
const std::vector<std::uint32_t>* CastViewPresenter::lastPresented() const {
    if (swapChain_ && swapChain_->presentCount() > 0) {
        return &swapChain_->lastPresented();
    }
    return keptImage_.empty() ? nullptr : &keptImage_;
}

// Makes the same choice as lastPresented(), so that size and picture belong together.
int CastViewPresenter::presentedWidth() const {
    return swapChain_ && swapChain_->presentCount() > 0 ? swapChain_->presentedWidth() : keptWidth_;
}

int CastViewPresenter::presentedHeight() const {
    return swapChain_ && swapChain_->presentCount() > 0 ? swapChain_->presentedHeight()
                                                        : keptHeight_;
}

// Counted here and not taken from the swap chain, so the total carries on across rebuilds.
std::uint64_t CastViewPresenter::presentCount() const {
    return presentCount_;
}

// Does nothing once ready. Otherwise it ends either with everything built or with everything
// released, so no half-built state is left for the next call.
void CastViewPresenter::ensureD3DResources() {
    if (d3dReady_) {
        return;
    }
    // Repaints that arrive before the retry is due must not cut the delay short.
    if (localMedia() && recovering_ && env_.tickMs() < nextRecoveryTick_) {
        return;
    }
    bool ok = env_.hasWindow && env_.hasWindow();
    if (ok && !step(RenderStep::CreateDevice, "D3D11CreateDevice failed:")) {
        ok = false;
    }
    if (ok) {
        device_ = std::make_unique<platform::RenderDevice>(env_.faults);
        if (step(RenderStep::CreateSwapChain, "CreateSwapChain failed:")) {
            swapChain_ = std::make_unique<platform::RenderSwapChain>(env_.clientSize);
        } else {
            ok = false;
        }
    }
    if (ok) {
        ok = createRenderTarget() && createPipeline();
    }
    if (ok) {
        sampler_ = step(RenderStep::CreateSampler, "CreateSamplerState failed:");
        ok = sampler_;
    }
    if (ok && !(device_ && swapChain_ && renderTarget_ && vertexShader_ && pixelShader_ &&
                inputLayout_ && vertexBuffer_ && constantBuffer_ && sampler_)) {
        qWarning() << "D3D initialization incomplete; releasing partial resources";
        ok = false;
    }
    if (ok) {
        d3dReady_ = true;
        // The rebuild lost the textures, so the saved frame is put back; otherwise there would be
        // nothing to draw, and no present to end the recovery, until a new frame came. Without a
        // usable saved frame the resources are simply ready.
        if (localMedia() && recovering_ && !savedFrame_.empty() &&
            isSupportedLocalMediaFrameSize(savedWidth_, savedHeight_)) {
            ensureTextures(savedWidth_, savedHeight_);
            uploadFrame(savedFrame_.data(), savedWidth_, savedHeight_);
            // The release before this rebuild cleared the flag, so true here means that the saved
            // frame went in.
            if (frameUploaded_) {
                return;
            }
        } else {
            return;
        }
    }
    // Reached when a build step failed or the saved frame could not be uploaded. Only a recovery
    // books a timed retry; in other cases the next call tries again at once.
    releaseD3DResources();
    if (localMedia() && recovering_) {
        scheduleRecoveryRetry();
    }
}

// Also used after a resize, when the target has to be made again for the new back buffer.
bool CastViewPresenter::createRenderTarget() {
    if (!swapChain_ || !step(RenderStep::GetBackBuffer, "Get swap-chain back buffer failed:")) {
        return false;
    }
    renderTarget_ = step(RenderStep::CreateRenderTarget, "CreateRTV failed:");
    return renderTarget_;
}

bool CastViewPresenter::createPipeline() {
    if (!device_) {
        return false;
    }
    if (const std::int32_t hr = device_->check(RenderStep::CompileVertexShader); hr != 0) {
        qWarning().noquote() << "VS compile:"
                             << "vertex program rejected" << hex(hr);
        return false;
    }
    if (const std::int32_t hr = device_->check(RenderStep::CompilePixelShader); hr != 0) {
        qWarning().noquote() << "PS compile:"
                             << "pixel program rejected" << hex(hr);
        return false;
    }
    // Each flag depends on the one before, so the first failure skips the remaining steps and sets
    // their flags to false. The last flag therefore stands for the whole chain.
    vertexShader_ = step(RenderStep::CreateVertexShader, "CreateVertexShader failed:");
    pixelShader_ =
        vertexShader_ && step(RenderStep::CreatePixelShader, "CreatePixelShader failed:");
    inputLayout_ = pixelShader_ && step(RenderStep::CreateInputLayout, "CreateInputLayout failed:");
    vertexBuffer_ =
        inputLayout_ && step(RenderStep::CreateVertexBuffer, "Create vertex buffer failed:");
    constantBuffer_ =
        vertexBuffer_ && step(RenderStep::CreateConstantBuffer, "Create constant buffer failed:");
    return constantBuffer_;
}

void CastViewPresenter::releaseTextureSets() {
    for (auto& set : sets_) {
        set.lumaView = false;
        set.chromaView = false;
        set.snapshot.reset();
        set.luma.reset();
        set.chroma.reset();
    }
}

// The same size keeps both sets and the current picture. A new size discards them, and
// renderFrame() draws nothing until the next upload. A failure part way leaves the sets
// incomplete, so the next call builds them again.
void CastViewPresenter::ensureTextures(int width, int height) {
    if (width <= 0 || height <= 0 || !device_) {
        return;
    }
    if (sets_[0].complete() && sets_[1].complete() && width == textureWidth_ &&
        height == textureHeight_) {
        return;
    }
    releaseTextureSets();
    textureWidth_ = width;
    textureHeight_ = height;
    // 1920 x 1080 luma gives 960 x 540 chroma.
    chromaWidth_ = static_cast<int>(static_cast<unsigned>(width) / 2);
    chromaHeight_ = static_cast<int>(static_cast<unsigned>(height) / 2);
    currentTextureSet_ = -1;
    frameUploaded_ = false;
    for (auto& set : sets_) {
        if (const std::int32_t hr =
                device_->createTexture(width, height, platform::TextureFormat::R8, &set.luma);
            hr != 0) {
            qWarning().noquote() << "CreateTexture2D Y failed:" << hex(hr);
            return;
        }
        // A side of 1 would halve to 0, so each chroma side is at least one texel.
        if (const std::int32_t hr =
                device_->createTexture(std::max(width / 2, 1), std::max(height / 2, 1),
                                       platform::TextureFormat::R8G8, &set.chroma);
            hr != 0) {
            qWarning().noquote() << "CreateTexture2D UV failed:" << hex(hr);
            return;
        }
        if (!step(RenderStep::CreateShaderView, "CreateShaderResourceView Y failed:")) {
            return;
        }
        set.lumaView = true;
        if (!step(RenderStep::CreateShaderView, "CreateShaderResourceView UV failed:")) {
            return;
        }
        set.chromaView = true;
    }
}

// With a snapshot the plane points straight into its bytes, whose rows are packed at the luma
// width; the texture then supplies only the size. The luma texture must exist.
platform::TextureView CastViewPresenter::TextureSet::lumaPlane() const {
    if (snapshot) {
        return {snapshot->bytes.data(), luma->width, luma->height, luma->width,
                platform::TextureFormat::R8};
    }
    return luma->view();
}

// For a 4 x 2 frame the chroma starts at byte 8 and is one row of two texels, two bytes each, so
// its pitch is 4.
platform::TextureView CastViewPresenter::TextureSet::chromaPlane() const {
    if (snapshot) {
        // Interleaved chroma rows of the luma's width after the luma plane.
        return {snapshot->bytes.data() + static_cast<std::size_t>(luma->width) * luma->height,
                chroma->width, chroma->height, luma->width, platform::TextureFormat::R8G8};
    }
    return chroma->view();
}

// Picks the set that is not being drawn: 0 when the current one is 1 or none, 1 when it is 0. A
// failed upload thus leaves the current picture whole. Returns -1 when the frame cannot be taken.
int CastViewPresenter::uploadTarget(const std::uint8_t* bytes, int width, int height) const {
    if (!device_ || bytes == nullptr || width < 1 || height < 1) {
        return -1;
    }
    const int target = currentTextureSet_ == 0 ? 1 : 0;
    const TextureSet& set = sets_[static_cast<std::size_t>(target)];
    if (!sets_[0].luma || !sets_[0].chroma || !sets_[1].luma || !sets_[1].chroma) {
        return -1;
    }
    // Local media must match the textures exactly in size and format. Frames from other sources
    // may differ and are clipped while copying.
    if (localMedia()) {
        if (!isSupportedLocalMediaFrameSize(width, height) || width % 2 != 0 || height % 2 != 0 ||
            width != textureWidth_ || height != textureHeight_ || width / 2 != chromaWidth_ ||
            height / 2 != chromaHeight_ || set.luma->width != width || set.luma->height != height ||
            set.luma->format != platform::TextureFormat::R8 || set.chroma->width != width / 2 ||
            set.chroma->height != height / 2 ||
            set.chroma->format != platform::TextureFormat::R8G8) {
            return -1;
        }
    }
    return target;
}

// Copies both planes into the set's own textures. With throughMaps false it writes to the texels
// directly, without asking the device, so no map failure can stop it.
bool CastViewPresenter::copyIntoSet(TextureSet& set, const std::uint8_t* bytes, int width,
                                    int height, bool throughMaps) {
    const bool local = localMedia();
    auto map = [&](platform::RenderTexture& texture, platform::MappedTexture* mapped) {
        if (!throughMaps) {
            *mapped = {texture.texels.data(), texture.rowPitch};
            return true;
        }
        // For local media a pitch shorter than a row is refused, because each row would run into
        // the next.
        return device_->map(texture, mapped) == 0 && mapped->data != nullptr &&
               !(local && mapped->rowPitch < width);
    };
    // Never write past the textures, whatever size the caller names.
    const int rows = std::min(height, set.luma->height);
    const int rowBytes = std::min(width, set.luma->width);
    platform::MappedTexture mapped;
    if (!map(*set.luma, &mapped)) {
        return false;
    }
    // Copied row by row because the texture's pitch can be larger than the packed source rows.
    for (int i = 0; i < rows; ++i) {
        std::memcpy(mapped.data + static_cast<std::size_t>(i) * mapped.rowPitch,
                    bytes + static_cast<std::size_t>(i) * width,
                    static_cast<std::size_t>(rowBytes));
    }
    // Chroma has half the rows but full-width rows, as each texel takes two bytes. A 64 x 48 frame
    // has 24 rows of 64 bytes, starting at byte 3072.
    const int chromaRows = std::min(height / 2, set.chroma->height);
    const int chromaBytes = std::min(width, set.chroma->width * 2);
    // A failure here leaves new luma beside old chroma, but uploadFrame() then does not make the
    // set current, so it is not drawn.
    if (!map(*set.chroma, &mapped)) {
        return false;
    }
    const std::uint8_t* uv = bytes + static_cast<std::size_t>(width) * height;
    for (int i = 0; i < chromaRows; ++i) {
        std::memcpy(mapped.data + static_cast<std::size_t>(i) * mapped.rowPitch,
                    uv + static_cast<std::size_t>(i) * width,
                    static_cast<std::size_t>(chromaBytes));
    }
    // From here on the set is drawn from its own textures; a snapshot left in place would hide the
    // copy.
    set.snapshot.reset();
    return true;
}

void CastViewPresenter::finishUpload(int target) {
    // Must come before the flags are overwritten: an upload that was never presented is counted as
    // replaced.
    if (frameUploaded_ && !uploadPresented_) {
        ++framesReplacedUnpresented_;
    }
    currentTextureSet_ = target;
    frameUploaded_ = true;
    uploadPresented_ = false;
    // The other set is not drawn any more: its snapshot goes back.
    sets_[static_cast<std::size_t>(1 - target)].snapshot.reset();
}

void CastViewPresenter::uploadFrame(const std::uint8_t* bytes, int width, int height) {
    const int target = uploadTarget(bytes, width, height);
    if (target < 0) {
        return;
    }
    if (copyIntoSet(sets_[static_cast<std::size_t>(target)], bytes, width, height, true)) {
        finishUpload(target);
    }
}

// Shows a snapshot without copying it when it fits the textures, by keeping a reference and
// letting the planes point into its bytes.
void CastViewPresenter::uploadSnapshot(const SnapshotRef& snapshot) {
    if (!snapshot) {
        return;
    }
    const int width = snapshot->width;
    const int height = snapshot->height;
    const std::uint8_t* bytes = snapshot->bytes.data();
    const int target = uploadTarget(bytes, width, height);
    if (target < 0) {
        return;
    }
    TextureSet& set = sets_[static_cast<std::size_t>(target)];
    // The planes take their row length from the textures, so drawing in place needs an exact fit.
    // A 64 x 48 frame needs 3072 + 1536 = 4608 bytes.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width % 2 != 0 || height % 2 != 0 || snapshot->bytes.size() < pixels + pixels / 2 ||
        set.luma->width != width || set.luma->height != height || set.chroma->width != width / 2 ||
        set.chroma->height != height / 2) {
        // Not the textures' picture: copied, clipped to the textures.
        uploadFrame(bytes, width, height);
        return;
    }
    // The luma and chroma maps of a copying upload, each of which may fail
    // (the previous frame then stays); the planes are the snapshot's own.
    if (device_->check(RenderStep::Map) != 0 || device_->check(RenderStep::Map) != 0) {
        return;
    }
    // The shared reference keeps the bytes alive while they are drawn. It is dropped when the
    // other set becomes current, when this set is filled by copying, or on release.
    set.snapshot = snapshot;
    finishUpload(target);
}

// At most one set holds a snapshot, since each finished upload clears the other one.
bool CastViewPresenter::holdsSnapshot() const {
    return sets_[0].snapshot || sets_[1].snapshot;
}

// Moves a held picture into the textures, so that it can still be drawn once the snapshot has gone
// back. The current set and the upload flags stay as they are. True means that a picture was
// copied.
bool CastViewPresenter::releaseSnapshot() {
    bool released = false;
    for (TextureSet& set : sets_) {
        if (set.snapshot && set.luma && set.chroma) {
            const SnapshotRef snapshot = set.snapshot;
            // The copy stands before the || so that it runs even if an earlier set already gave
            // true.
            released = copyIntoSet(set, snapshot->bytes.data(), snapshot->width, snapshot->height,
                                   false) ||
                       released;
        }
        set.snapshot.reset();
    }
    return released;
}

// Draws nothing unless a complete set has been uploaded. Rendering again without a new upload
// repeats the same picture.
void CastViewPresenter::renderFrame() {
    if (!device_ || !swapChain_ || !renderTarget_ || !frameUploaded_ || currentTextureSet_ < 0) {
        return;
    }
    const TextureSet& set = sets_[static_cast<std::size_t>(currentTextureSet_)];
    if (!set.complete()) {
        return;
    }
    const auto [cw, ch] = env_.clientSize();
    // A window without client area has nothing to draw into. The upload stays marked as
    // unpresented and counts as replaced if another follows.
    if (cw <= 0 || ch <= 0 || textureWidth_ < 1 || textureHeight_ < 1) {
        return;
    }
    const int rotation = env_.rotation ? env_.rotation() : 0;
    const platform::Viewport viewport =
        platform::fitViewport(cw, ch, textureWidth_, textureHeight_, rotation);
    // If this map fails, the frame is still drawn, with the constants of the previous one.
    if (device_->check(RenderStep::Map) == 0) {
        constants_ = withOrtho(env_.modelMatrix ? env_.modelMatrix()
                                                : std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0,
                                                                        0, 1, 0, 0, 0, 0, 1});
    }
    // Opaque black where the picture does not reach (the bars).
    platform::clearAroundQuad(constants_, viewport, swapChain_->backBuffer(), swapChain_->width(),
                              swapChain_->height(), swapChain_->width(), 0xFF000000u);
    platform::drawNv12Quad(set.lumaPlane(), set.chromaPlane(), constants_, viewport,
                           swapChain_->backBuffer(), swapChain_->width(), swapChain_->height(),
                           swapChain_->width(), drawScratch_);
    const std::int32_t hr = device_->check(RenderStep::Present);
    if (hr == 0) {
        swapChain_->present();
        uploadPresented_ = true;
        ++presentCount_;
    }
    // For other sources a failed present starts no rebuild; the next render just tries again.
    if (!localMedia()) {
        return;
    }
    if (hr != 0) {
        handlePresentFailure(hr);
    } else if (recovering_) {
        // Logged before the state is cleared, which sets the count back to 0. The count stops at
        // 5, so longer recoveries also report 5.
        qInfo().noquote() << "Local-media D3D presentation recovered after" << recoveryAttempts_
                          << "attempt(s)";
        clearRecoveryState();
    }
}

// Does nothing before the first build, as a new swap chain gets its size from the window anyway.
// The texture sets are not touched, so the picture can be drawn again at the new size.
void CastViewPresenter::resizeSwapChain() {
    if (!d3dReady_ || !swapChain_) {
        return;
    }
    // Direct3D refuses to resize buffers while a view of the old back buffer exists, so the target
    // goes first.
    renderTarget_ = false;
    if (const std::int32_t hr = device_->check(RenderStep::ResizeBuffers); hr != 0) {
        qWarning().noquote() << "ResizeBuffers failed:" << hex(hr);
        releaseD3DResources();
        return;
    }
    swapChain_->resizeToWindow();
    if (!createRenderTarget()) {
        releaseD3DResources();
        return;
    }
    // The resize itself draws nothing; the repaint brings the picture back.
    if (env_.requestRepaint) {
        env_.requestRepaint();
    }
}

// Takes things down in reverse order of building, the device last. The recovery state and saved
// frame are left alone, because a rebuild still needs them.
void CastViewPresenter::releaseD3DResources() {
    sampler_ = false;
    releaseTextureSets();
    currentTextureSet_ = -1;
    frameUploaded_ = false;
    constantBuffer_ = false;
    vertexBuffer_ = false;
    inputLayout_ = false;
    pixelShader_ = false;
    vertexShader_ = false;
    renderTarget_ = false;
    // Must happen before the swap chain goes. A chain that never presented leaves the older kept
    // picture in place.
    if (swapChain_ && swapChain_->presentCount() > 0) {
        keptImage_ = swapChain_->lastPresented();
        keptWidth_ = swapChain_->presentedWidth();
        keptHeight_ = swapChain_->presentedHeight();
    }
    swapChain_.reset();
    device_.reset();
    d3dReady_ = false;
}

void CastViewPresenter::handlePresentFailure(std::int32_t hr) {
    if (!localMedia()) {
        return;
    }
    // Has to be read before the release below destroys the device.
    const std::int32_t reason = device_ ? device_->removedReason() : 0;
    qWarning().noquote() << "Local-media Present failed; rebuilding D3D resources. Present:"
                         << hex(hr) << "device reason:" << hex(reason);
    std::vector<std::uint8_t> saved;
    int savedWidth = 0;
    int savedHeight = 0;
    // 3840 x 2160 is exactly 8294400 pixels and passes; 4096 x 2160 is within the side limits but
    // has too many pixels. Frames outside the limits are not saved.
    if (textureWidth_ >= 1 && textureWidth_ <= 4096 && textureHeight_ >= 1 &&
        textureHeight_ <= 4096 &&
        static_cast<std::int64_t>(textureWidth_) * textureHeight_ <= 8294400) {
        const std::size_t size = static_cast<std::size_t>(textureWidth_) * textureHeight_ * 3 / 2;
        // Held until the copy is made, since the displayed buffer is shared. The pointer is read
        // only if it is one of the exchange's own buffers.
        FrameDataGuard guard;
        const std::uint8_t* displayed = frameExchange().displayedBuffer;
        if (localMedia() && displayed != nullptr && isGlobalFrameBuffer(displayed)) {
            saved.assign(displayed, displayed + size);
            savedWidth = textureWidth_;
            savedHeight = textureHeight_;
        }
    }
    // If nothing could be saved, this empties the older copy too, so the rebuild does not bring
    // back a stale picture.
    savedFrame_ = std::move(saved);
    savedWidth_ = savedWidth;
    savedHeight_ = savedHeight;
    // A present that fails again during a recovery keeps the count, so the delays carry on from
    // where they were.
    if (!recovering_) {
        recoveryAttempts_ = 0;
    }
    recovering_ = true;
    nextRecoveryTick_ = 0;
    releaseD3DResources();
    scheduleRecoveryRetry();
}

void CastViewPresenter::scheduleRecoveryRetry() {
    if (!localMedia() || !recovering_) {
        return;
    }
    // The count picks entries 0 to 5 and stops at 5, so the last delay repeats for as long as the
    // recovery lasts.
    const int delay = kRetryDelaysMs[static_cast<std::size_t>(std::min(recoveryAttempts_, 5))];
    if (recoveryAttempts_ < 5) {
        ++recoveryAttempts_;
    }
    // The tick holds back repaints that come too early; the timer brings one when the delay is
    // over.
    nextRecoveryTick_ = env_.tickMs() + static_cast<std::uint64_t>(delay);
    // Each new retry makes the timers started before it stale. If a timer carries 1 and the
    // counter has moved to 2, its callback does nothing.
    const std::uint64_t generation = ++recoveryGeneration_;
    if (env_.startTimer) {
        env_.startTimer(delay, [this, generation] {
            if (generation == recoveryGeneration_ && recovering_ && localMedia() &&
                env_.videoReady && env_.videoReady() && env_.requestRepaint) {
                env_.requestRepaint();
            }
        });
    }
}

void CastViewPresenter::clearRecoveryState() {
    // Turns a timer that is still running into one that does nothing.
    ++recoveryGeneration_;
    recoveryAttempts_ = 0;
    nextRecoveryTick_ = 0;
    recovering_ = false;
    savedFrame_.clear();
    savedWidth_ = 0;
    savedHeight_ = 0;
}

}  // namespace media
