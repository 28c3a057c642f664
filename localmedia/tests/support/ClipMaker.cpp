/*
 * Builds the media files the tests play and probe, by running ffmpeg as a child process and, for
 * broken files, by inverting bytes in a finished clip. A recipe becomes one ffmpeg command line,
 * and a failed step is reported as false with no exception. The damaging functions read the whole
 * source, change bytes in memory without moving any, and write the result to the target path, so
 * sizes and offsets stored in the container still match.
 */
#include "localmedia/tests/support/ClipMaker.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <tuple>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace localmedia::testing {

// Arguments go to the program as a list without a shell, so quotes and backslashes in filter
// strings reach ffmpeg unchanged.
bool runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList args;
    for (const std::string& a : arguments) {
        args << QString::fromStdString(a);
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(program), args);
    // The limit is three minutes. A program that can't be started also ends up here, since the
    // wait then returns false. The exit code means something only after a normal exit, so that is
    // tested first.
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::cerr << program << " failed:\n" << process.readAll().toStdString() << '\n';
        return false;
    }
    return true;
}

// The order of the arguments matters to ffmpeg: all inputs come first, then the codec options,
// then the output path they apply to.
bool makeClip(const ClipRecipe& r, const std::string& path) {
    std::ostringstream video;
    if (r.videoSource.empty()) {
        video << "testsrc2=size=" << r.width << 'x' << r.height << ":rate=" << r.fps
              << ":duration=" << r.seconds;
    } else {
        // A custom source replaces the generated one entirely, so it must state its own size, rate
        // and length; the recipe's width and height are not applied to it.
        video << r.videoSource;
    }
    std::vector<std::string> args = {"-v", "error", "-y", "-f", "lavfi", "-i", video.str()};
    if (r.audio) {
        std::ostringstream audio;
        if (r.audioSource.empty()) {
            audio << "sine=frequency=1000:sample_rate=48000:duration=" << r.seconds;
        } else {
            audio << r.audioSource;
        }
        args.insert(args.end(), {"-f", "lavfi", "-i", audio.str()});
    }
    args.insert(args.end(), {"-c:v", r.videoCodec});
    if (!r.pixelFormat.empty()) {
        args.insert(args.end(), {"-pix_fmt", r.pixelFormat});
    }
    if (r.videoCodec == "libx264") {
        // The key frame distance equals the frame rate: at 30 fps a key frame comes at least every
        // 30 frames, or one second.
        args.insert(args.end(), {"-preset", r.preset, "-g", std::to_string(r.fps)});
    }
    if (r.audio) {
        args.insert(args.end(), {"-c:a", r.audioCodec});
        if (!r.channelLayout.empty()) {
            args.insert(args.end(), {"-channel_layout", r.channelLayout});
        }
    }
    // Extra arguments follow the recipe's own options, so they can override them, but the length
    // limit comes later still and caps custom sources too.
    args.insert(args.end(), r.extraArguments.begin(), r.extraArguments.end());
    args.insert(args.end(), {"-t", std::to_string(r.seconds), path});
    return runProgram("ffmpeg", args);
}

// Picture and sound use the same condition on time, so a white flash and a 1000 Hz beep start
// together at every whole second and last 0.09 s. At 30 fps that is three white frames, at 0,
// 0.033 and 0.067 s. The backslashes keep the commas from ending the filter.
ClipRecipe flashAndBeepRecipe(int width, int height, double seconds, int fps) {
    ClipRecipe r;
    r.width = width;
    r.height = height;
    r.seconds = seconds;
    r.fps = fps;
    std::ostringstream video;
    video << "color=c=black:size=" << width << 'x' << height << ":rate=" << fps
          << ":duration=" << seconds
          << ",drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='lt(mod(t\\,1)\\,0.09)'";
    r.videoSource = video.str();
    std::ostringstream audio;
    audio << "aevalsrc='if(lt(mod(t\\,1)\\,0.09)\\,0.8*sin(2*PI*1000*t)\\,0)':s=48000:d="
          << seconds;
    r.audioSource = audio.str();
    return r;
}

bool damageClip(const std::string& from, const std::string& to, double atFraction,
                std::size_t length, std::size_t step) {
    QFile in(QString::fromStdString(from));
    // A step of 0 is refused because the loop below would never advance.
    if (!in.open(QIODevice::ReadOnly) || step == 0) {
        return false;
    }
    QByteArray bytes = in.readAll();
    // The media data: an MP4's "mdat" box (32-bit size before its type).
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    const qsizetype type = bytes.indexOf("mdat");
    if (type >= 4) {
        const auto* size = reinterpret_cast<const unsigned char*>(bytes.constData() + type - 4);
        // The size is big-endian. Each byte is widened before the shift, since a high byte of 128
        // or more shifted by 24 would overflow an int.
        const qsizetype boxSize = (qsizetype{size[0]} << 24) | (qsizetype{size[1]} << 16) |
                                  (qsizetype{size[2]} << 8) | qsizetype{size[3]};
        // The box size includes its 8 header bytes. With the type at 40 and a size of 1008, the
        // box starts at 36 and its data runs from 44 to 1044. Other sizes, including the special
        // values 0 and 1, leave the whole file as the range.
        if (boxSize > 8 && type - 4 + boxSize <= bytes.size()) {
            begin = type + 4;
            end = type - 4 + boxSize;
        }
    }
    // In that example a fraction of 0.5 gives 44 + 500 = 544.
    const qsizetype start = begin + static_cast<qsizetype>(atFraction * (end - begin));
    if (start < begin || start + static_cast<qsizetype>(length) > end) {
        std::cerr << "damageClip: " << length << " bytes at " << atFraction << " of " << from
                  << " do not fit\n";
        return false;
    }
    // With length 10 and step 4, the bytes at offsets 0, 4 and 8 are inverted. Inverting changes a
    // byte whatever its value was.
    for (qsizetype i = start; i < start + static_cast<qsizetype>(length);
         i += static_cast<qsizetype>(step)) {
        bytes[i] = static_cast<char>(~static_cast<unsigned char>(bytes[i]));
    }
    QFile out(QString::fromStdString(to));
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

bool breakVideoPackets(const std::string& from, const std::string& to,
                       const std::vector<int>& packets) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pos", "-of",
                 "csv=p=0", QString::fromStdString(from)});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        std::cerr << "breakVideoPackets: ffprobe failed on " << from << '\n';
        return false;
    }
    std::vector<qsizetype> positions;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const qsizetype pos = line.trimmed().toLongLong(&ok);
        // Only lines that parse as a number count, which drops the empty one after the last
        // newline.
        if (ok) {
            positions.push_back(pos);
        }
    }
    QFile in(QString::fromStdString(from));
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray bytes = in.readAll();
    for (int n : packets) {
        // Negative numbers count from the end: with 30 packets, -1 means packet 29. Name each
        // packet once, since a second inversion would restore its bytes.
        if (n < 0) {
            n += static_cast<int>(positions.size());
        }
        if (n < 0 || static_cast<std::size_t>(n) >= positions.size() ||
            positions[static_cast<std::size_t>(n)] + 4 > bytes.size()) {
            std::cerr << "breakVideoPackets: no packet " << n << " in " << from << '\n';
            return false;
        }
        const qsizetype at = positions[static_cast<std::size_t>(n)];
        for (qsizetype i = at; i < at + 4; ++i) {
            bytes[i] = static_cast<char>(~static_cast<unsigned char>(bytes[i]));
        }
    }
    QFile out(QString::fromStdString(to));
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

bool makeShapeChangingClip(int width, int height, double seconds, const std::string& path) {
    const std::string first = path + ".first.h264";
    const std::string second = path + ".second.h264";
    // The second part swaps width and height, so the picture changes shape midway.
    for (const auto& [name, w, h] :
         {std::tuple{first, width, height}, std::tuple{second, height, width}}) {
        std::ostringstream source;
        source << "testsrc2=size=" << w << 'x' << h << ":rate=30:duration=" << seconds;
        if (!runProgram("ffmpeg",
                        {"-v", "error", "-y", "-f", "lavfi", "-i", source.str(), "-c:v", "libx264",
                         "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-f", "h264", name})) {
            return false;
        }
    }
    // One elementary stream: the second part's parameter sets come in band.
    const std::string joined = path + ".joined.h264";
    {
        // The block closes the joined file, and so flushes it, before ffmpeg reads it.
        QFile out(QString::fromStdString(joined));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return false;
        }
        for (const std::string& part : {first, second}) {
            QFile in(QString::fromStdString(part));
            if (!in.open(QIODevice::ReadOnly) || out.write(in.readAll()) < 0) {
                return false;
            }
        }
    }
    // A raw stream has no timestamps, so they are generated at 30 fps. Copying, not encoding,
    // keeps the change of size inside the stream.
    const bool made = runProgram("ffmpeg", {"-v", "error", "-y", "-fflags", "+genpts", "-r", "30",
                                            "-i", joined, "-c", "copy", path});
    for (const std::string& part : {first, second, joined}) {
        QFile::remove(QString::fromStdString(part));
    }
    return made;
}

std::string testFolder() {
    // Created on the first call and shared by all later ones; the folder and its files are removed
    // when the process exits normally.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/localmedia-test-XXXXXX"));
    return folder.path().toStdString();
}

}  // namespace localmedia::testing
