// The batch probe against real files made by ffmpeg: what is accepted, in
// which order, with which duration, thumbnail and orientation, and at which
// file and with which error a batch stops.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QColor>
#include <QDir>
#include <QTcpServer>
#include <gtest/gtest.h>

#include "localmedia/probe/LocalMediaBatch.h"
#include "localmedia/tests/support/ClipMaker.h"
#include "localmedia/tests/support/PlaybackHarness.h"

namespace localmedia {
namespace {

using testing::ClipRecipe;

// Names resolve inside the one folder that all tests of the process share, so two tests using the
// same name use the same file.
QString path(const std::string& name) {
    return QString::fromStdString(testing::testFolder() + "/" + name);
}

bool exists(const QString& file) {
    struct stat info {};
    return stat(file.toUtf8().constData(), &info) == 0;
}

// A clip of `width` x `height`; ffv1 for sizes the H.264 encoder refuses.
QString video(int width, int height, double seconds = 1.0, const std::string& extension = "mp4") {
    // The name carries the size and the length in tenths of a second: 320 x 240 at 1.2 s gives
    // "v320x240-12.mp4". Lengths that differ by less than a tenth can share a name and so a file.
    const QString file = path("v" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                              std::to_string(static_cast<int>(seconds * 10)) + "." + extension);
    // A clip is encoded on first use only. Later calls with the same name, also from other tests,
    // get the file already there.
    if (!exists(file)) {
        ClipRecipe r;
        r.width = width;
        r.height = height;
        r.seconds = seconds;
        r.audio = false;
        // One gray 16 x 16 frame is scaled up, which keeps even 4096 x 2160 cheap to make. The
        // source lasts one second whatever `seconds` says. yuv444p keeps full-size color planes,
        // so odd sides such as 7 or 4097 are possible.
        if (extension == "mkv") {
            r.videoSource =
                "color=c=gray:size=16x16:rate=1:duration=1,scale=" + std::to_string(width) + ":" +
                std::to_string(height);
            r.videoCodec = "ffv1";
            r.pixelFormat = "yuv444p";
        }
        // A fatal assertion can't be used in a function that returns a value, so a failed encode
        // is recorded and the path is returned anyway.
        EXPECT_TRUE(testing::makeClip(r, file.toStdString()));
    }
    return file;
}

QString writeFile(const std::string& name, const std::string& bytes) {
    const QString file = path(name);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when its path is returned.
    std::ofstream(file.toStdString(), std::ios::binary) << bytes;
    return file;
}

QString run(const std::string& name, const std::vector<std::string>& arguments) {
    const QString file = path(name);
    std::vector<std::string> args = {"-v", "error", "-y"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // The output path goes last because ffmpeg applies options to the next file named; the
    // caller's arguments hold the inputs and the output's options.
    args.push_back(file.toStdString());
    EXPECT_TRUE(testing::runProgram("ffmpeg", args)) << name;
    return file;
}

// The files are built first, then each table row runs one batch over them and compares the whole
// result: error kind, stopping file, item count, orientation and item order.
TEST(LocalMediaBatchTest, CaseTable) {
    const QString landscape = video(320, 240);
    const QString portrait = video(240, 320);
    // 3840 x 2160 is exactly the limit of 8294400 pixels, so this file shows that the limit itself
    // is still accepted.
    const QString uhd = video(3840, 2160, 1.0, "mkv");
    // Each side is within 4096, but 4096 x 2160 makes 8847360 pixels, so only the pixel count can
    // refuse it.
    const QString tooWide = video(4096, 2160, 1.0, "mkv");
    // The reverse case: 409700 pixels are few, but the width is one over the limit.
    const QString tooLong = video(4097, 100, 1.0, "mkv");
    const QString square = video(200, 200);
    // Below and at the player's smallest side.
    const QString tiny = video(2, 2);
    const QString seven = video(7, 7, 1.0, "mkv");
    const QString eight = video(8, 8);
    // Pictures beside sound of a kind no decoder knows (the codec name in
    // the Matroska track renamed): the player refuses such a file at its
    // start.
    const QString withSound = path("with-sound.mkv");
    QString unknownSound;
    {
        ClipRecipe r;
        r.seconds = 1.0;
        r.audioCodec = "pcm_s16le";
        ASSERT_TRUE(testing::makeClip(r, withSound.toStdString()));
        std::ifstream in(withSound.toStdString(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The replacement has the same 13 characters, so the sizes stored in the Matroska elements
        // still match and only the codec name becomes unknown.
        const std::string pcm = "A_PCM/INT/LIT";
        const std::size_t at = bytes.find(pcm);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, pcm.size(), "A_OZR/INT/LIT");
        unknownSound = writeFile("unknown-sound.mkv", bytes);
    }
    // Sound of 65 channels: more than the player's resampler takes.
    std::ofstream(path("raw65.pcm").toStdString(), std::ios::binary)
        << std::string(4800 * 65 * 2, '\0');
    // The raw input is 4800 samples x 65 channels x 2 bytes, a tenth of a second at 48 kHz. Raw
    // samples have no header, so format, rate and channel count must precede the input. Copying
    // the sound keeps all 65 channels without needing an encoder that takes them.
    const QString manyChannels =
        run("c65.mkv", {"-f",   "lavfi",   "-i",      "testsrc2=size=160x120:rate=30:duration=1",
                        "-f",   "s16le",   "-ar",     "48000",
                        "-ac",  "65",      "-i",      path("raw65.pcm").toStdString(),
                        "-c:v", "libx264", "-preset", "ultrafast",
                        "-c:a", "copy",    "-t",      "1"});
    // The path stays relative and uncleaned, because a missing file must be reported exactly as
    // the caller gave it; cleaning would turn it into "no/file.mp4".
    const QString missing = QStringLiteral("no/such/../file.mp4");
    const QString sound = run("sound.wav", {"-f", "lavfi", "-i", "sine=duration=1"});
    // The picture is marked as attached cover art. FFmpeg lists it as a video stream, so the probe
    // has to tell it from real video.
    const QString cover = run("cover.mp3", {"-f",
                                            "lavfi",
                                            "-i",
                                            "sine=duration=2",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "color=c=blue:size=64x64:duration=1",
                                            "-map",
                                            "0",
                                            "-map",
                                            "1",
                                            "-c:v",
                                            "png",
                                            "-disposition:v",
                                            "attached_pic",
                                            "-frames:v",
                                            "1",
                                            "-c:a",
                                            "libmp3lame"});
    const QString text = writeFile("text.mp4", "not a video at all\n");
    // This is FFmpeg's own metadata text format: it opens as a media file but has no streams. That
    // makes it kind 2, whereas the plain text above can't be opened and is kind 1.
    const QString noStreams = writeFile("nostreams.mp4", ";FFMETADATA1\ntitle=nothing\n");
    std::ifstream in(landscape.toStdString(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // ffmpeg by default writes an MP4's index after the media data, so the first half of the file
    // lacks it and can't be opened.
    const QString truncated = writeFile("truncated.mp4", bytes.substr(0, bytes.size() / 2));

    struct Case {
        const char* name;
        QStringList paths;
        bool checkAgainstList;
        bool listPortrait;
        int errorKind;
        QString failedPath;
        // Number of items returned, not of good files seen: a failed batch expects 0 even when
        // files before the bad one were fine.
        int accepted;
        // Taken from the first accepted file even if the batch fails later: "portrait then
        // landscape" expects true with no items.
        bool portrait;
    };
    const Case cases[] = {
        {"empty list", {}, false, false, 0, {}, 0, false},
        {"two landscape files", {landscape, square}, false, false, 0, {}, 2, false},
        {"portrait file", {portrait}, false, false, 0, {}, 1, true},
        {"3840x2160 is accepted", {uhd}, false, false, 0, {}, 1, false},
        {"4096x2160 is too many pixels", {landscape, tooWide}, false, false, 2, tooWide, 0, false},
        {"4097x100 is too wide", {tooLong}, false, false, 2, tooLong, 0, false},
        {"2x2 refuses the batch", {tiny, landscape}, false, false, 2, tiny, 0, false},
        {"7x7 is too small to play", {landscape, seven}, false, false, 2, seven, 0, false},
        {"8x8 plays", {eight, landscape}, false, false, 0, {}, 2, false},
        {"pictures with sound", {withSound}, false, false, 0, {}, 1, false},
        {"sound of 65 channels", {manyChannels}, false, false, 2, manyChannels, 0, false},
        {"unknown sound codec", {landscape, unknownSound}, false, false, 2, unknownSound, 0, false},
        {"portrait then landscape", {portrait, landscape}, false, false, 3, landscape, 0, true},
        {"landscape into a portrait list", {landscape}, true, true, 3, landscape, 0, false},
        {"portrait into a portrait list", {portrait}, true, true, 0, {}, 1, true},
        {"missing second file", {landscape, missing}, false, false, 1, missing, 0, false},
        {"sound only", {sound}, false, false, 2, sound, 0, false},
        {"cover art only", {cover}, false, false, 2, cover, 0, false},
        {"text named .mp4", {text}, false, false, 1, text, 0, false},
        {"truncated MP4", {truncated}, false, false, 1, truncated, 0, false},
        {"no streams", {noStreams}, false, false, 2, noStreams, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LocalMediaBatchResult result =
            loadLocalMediaBatch(c.paths, c.checkAgainstList, c.listPortrait);
        EXPECT_EQ(result.errorKind, c.errorKind);
        EXPECT_EQ(result.failedPath, c.failedPath);
        EXPECT_EQ(result.items.size(), c.accepted);
        EXPECT_EQ(result.portrait, c.portrait);
        for (int i = 0; i < result.items.size(); ++i) {
            // Comparing by index also checks that items keep the order of the input. Cleaning
            // alone is enough here because the accepted rows use absolute paths.
            EXPECT_EQ(result.items[i].path, QDir::cleanPath(c.paths[i]));
        }
    }
}

// 1.2 s must become 2, while exactly 2.0 s must stay 2 and not be pushed to 3. A raw H.264 stream
// stores no length and gives 0, yet is still accepted.
TEST(LocalMediaBatchTest, DurationsRoundUpAndUnknownIsZero) {
    const QString short12 = video(320, 240, 1.2);
    const QString two = video(320, 240, 2.0);
    const QString raw = run("raw.h264", {"-f", "lavfi", "-i", "testsrc2=size=320x240:duration=2",
                                         "-c:v", "libx264", "-preset", "ultrafast", "-f", "h264"});
    const LocalMediaBatchResult result = loadLocalMediaBatch({short12, two, raw}, false, false);
    ASSERT_EQ(result.errorKind, 0);
    // Fatal, because the checks below index three items.
    ASSERT_EQ(result.items.size(), 3);
    EXPECT_EQ(result.items[0].durationSeconds, 2);
    EXPECT_EQ(result.items[1].durationSeconds, 2);
    EXPECT_EQ(result.items[2].durationSeconds, 0) << "an elementary stream has no duration";
    EXPECT_FALSE(result.items[2].thumbnail.isNull()) << "its thumbnail comes from the start";
}

TEST(LocalMediaBatchTest, ThumbnailComesFromTheMiddleAndFitsItsBox) {
    // Black for the first half, white for the second.
    ClipRecipe r;
    // 1280 x 720 has the same shape as the thumbnail box, so a scale of one quarter fills it
    // exactly: 320 x 180.
    r.width = 1280;
    r.height = 720;
    r.seconds = 4;
    r.audio = false;
    r.videoSource =
        "color=c=black:size=1280x720:rate=30:duration=4,"
        "drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='gte(t\\,2)'";
    const QString file = path("halves.mp4");
    ASSERT_TRUE(testing::makeClip(r, file.toStdString()));
    const QString tall = video(240, 960);
    const LocalMediaBatchResult wide = loadLocalMediaBatch({file}, false, false);
    ASSERT_EQ(wide.errorKind, 0);
    const QImage thumbnail = wide.items[0].thumbnail;
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.format(), QImage::Format_RGB888);
    EXPECT_EQ(thumbnail.size(), QSize(320, 180));
    // Gray runs from 0 to 255. A picture from the black first half would be near 0, and the margin
    // below white allows for lossy encoding and color conversion.
    EXPECT_GT(qGray(thumbnail.pixel(160, 90)), 200) << "the middle of the file is white";
    const LocalMediaBatchResult narrow = loadLocalMediaBatch({tall}, false, false);
    ASSERT_EQ(narrow.errorKind, 0);
    // Here the height is the limit: 960 shrinks to 180, a factor of 0.1875, and the width of 240
    // becomes 45.
    EXPECT_EQ(narrow.items[0].thumbnail.size(), QSize(45, 180));
    EXPECT_TRUE(narrow.items[0].portrait);
}

TEST(LocalMediaBatchTest, APlaylistFileCannotMakeTheProbeReachTheNetwork) {
    testing::ensureApplication();
    QTcpServer server;
    // Port 0 lets the system choose a free port, which is then written into the playlist, so
    // parallel runs don't collide.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QString playlist = writeFile(
        "remote.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nhttp://127.0.0.1:" +
                           std::to_string(server.serverPort()) + "/segment.ts\n#EXT-X-ENDLIST\n");
    const LocalMediaBatchResult result = loadLocalMediaBatch({playlist}, false, false);
    // Either kind of refusal will do; what matters is that the file is rejected and nothing
    // connects.
    EXPECT_NE(result.errorKind, 0);
    EXPECT_TRUE(result.items.isEmpty());
    // The system accepts connections to a listening socket into a queue by itself, so an attempt
    // made during the probe call would still show up here. The wait's result is dropped because
    // the check below decides.
    testing::waitFor([&] { return server.hasPendingConnections(); }, 300);
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST(LocalMediaDialogFolderTest, LastFolderItsFileOrTheMoviesFolder) {
    const QString clip = video(320, 240);
    const QString folder = QFileInfo(clip).absolutePath();
    EXPECT_EQ(localMediaDialogFolder(folder + QStringLiteral("/./")), QDir::cleanPath(folder));
    EXPECT_EQ(localMediaDialogFolder(clip), QDir::cleanPath(folder));
    // The fallback folder depends on the machine, so the test can't name it. It checks that the
    // result isn't the deleted folder, and then that an unset last folder leads to the same place.
    const QString gone = localMediaDialogFolder(folder + QStringLiteral("/deleted-folder"));
    EXPECT_FALSE(gone.isEmpty());
    EXPECT_NE(gone, QDir::cleanPath(folder + QStringLiteral("/deleted-folder")));
    EXPECT_EQ(localMediaDialogFolder(QString()), gone);
}

}  // namespace
}  // namespace localmedia
