#pragma once

#include <cstdint>

#include <QtCore/QtGlobal>

// The four device members of the live-stream video path, one per phone cast
// source, and what sets each apart: names in texts, the libx264 preset, the
// codec time base and whether the scaler gets the plain twin of a full-range
// pixel format. Everything else about the members is one design
// (DeviceRtmpVideoSource, DeviceRtmpVideoEncoder).
namespace livestream {

// Numbered like the process-wide cast-source value of the same source.
enum class DeviceSource : std::uint8_t {
    AndroidWifi = 0,
    AndroidCable = 1,
    AppleWifi = 2,
    AppleCable = 3,
};

struct DeviceMemberTraits {
    const char* label;  // in English failure texts: "Apple-WiFi"
    const char* tag;    // in thread names
    // Refusals of the video source's start (context "TeskarTextDef").
    const char* sourceParametersText;
    const char* sourceNotStoppedText;
    const char* sourceThreadText;
    // Refusals of the encoder's start (context "TeskarTextDef").
    const char* encoderParametersText;
    const char* encoderRequestText;
    const char* encoderNotStoppedText;
    const char* encoderSourceNotRunningText;
    const char* preset;
    int timeBaseDen;         // codec and packet time base 1/timeBaseDen
    bool plainScalerFormat;  // full-range "J" formats reach the scaler as their plain twins
};

inline constexpr const char* kCanvasText =
    QT_TRANSLATE_NOOP("TeskarTextDef", "推流画布宽高必须是 4096 以内的正偶数。");

inline constexpr DeviceMemberTraits kDeviceMembers[4] = {
    {"Android-WiFi", "aw", QT_TRANSLATE_NOOP("TeskarTextDef", "安卓无线视频源参数无效。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "安卓无线推流视频源尚未停止。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "无法创建安卓无线推流视频线程。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "安卓无线推流编码参数无效。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "安卓无线推流请求无效。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "安卓无线 H.264 编码器尚未停止。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "安卓无线推流视频源尚未启动。"), "superfast", 90000, false},
    {"Android-cable", "ac", QT_TRANSLATE_NOOP("TeskarTextDef", "安卓有线视频源参数无效。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "安卓有线推流视频源尚未停止。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "无法创建安卓有线推流视频线程。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "安卓有线推流编码参数无效。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "安卓有线推流请求无效。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "安卓有线 H.264 编码器尚未停止。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "安卓有线推流视频源尚未启动。"), "veryfast", 30, false},
    {"Apple-WiFi", "iw", QT_TRANSLATE_NOOP("TeskarTextDef", "苹果无线视频源参数无效。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "苹果无线推流视频源尚未停止。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "无法创建苹果无线推流视频线程。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "苹果无线推流编码参数无效。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "苹果无线推流请求无效。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "苹果无线 H.264 编码器尚未停止。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "苹果无线推流视频源尚未启动。"), "veryfast", 30, true},
    {"Apple-cable", "ic", QT_TRANSLATE_NOOP("TeskarTextDef", "苹果有线视频源参数无效。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "苹果有线推流视频源尚未停止。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "无法创建苹果有线推流视频线程。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "苹果有线推流编码参数无效。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "苹果有线推流请求无效。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "苹果有线 H.264 编码器尚未停止。"),
     QT_TRANSLATE_NOOP("TeskarTextDef", "苹果有线推流视频源尚未启动。"), "veryfast", 30, true},
};

constexpr const DeviceMemberTraits& deviceMember(DeviceSource source) {
    return kDeviceMembers[static_cast<int>(source)];
}

}  // namespace livestream
