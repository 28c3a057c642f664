#pragma once

// The microphone gain that the windows' volume sliders stand for. A slider
// position 0..100 is a gain of position * 3 / 100: 0 is silence, 100 (the
// default) is 3.0, and every step is monotonic. The hub's
// setWasMicVolumeSig and the live-stream audio capture carry this gain as a
// floating-point factor end to end; nothing downstream reinterprets it.
inline constexpr double microphoneGainOf(int volumePercent) {
    return volumePercent * 3 / 100.0;
}
