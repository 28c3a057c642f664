#include "localmedia/tests/support/ClipMaker.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace localmedia::testing {

bool runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList args;
    for (const std::string& a : arguments) {
        args << QString::fromStdString(a);
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(program), args);
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::cerr << program << " failed:\n" << process.readAll().toStdString() << '\n';
        return false;
    }
    return true;
}

bool makeClip(const ClipRecipe& r, const std::string& path) {
    std::ostringstream video;
    if (r.videoSource.empty()) {
        video << "testsrc2=size=" << r.width << 'x' << r.height << ":rate=" << r.fps
              << ":duration=" << r.seconds;
    } else {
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
        args.insert(args.end(), {"-preset", r.preset, "-g", std::to_string(r.fps)});
    }
    if (r.audio) {
        args.insert(args.end(), {"-c:a", r.audioCodec});
        if (!r.channelLayout.empty()) {
            args.insert(args.end(), {"-channel_layout", r.channelLayout});
        }
    }
    args.insert(args.end(), r.extraArguments.begin(), r.extraArguments.end());
    args.insert(args.end(), {"-t", std::to_string(r.seconds), path});
    return runProgram("ffmpeg", args);
}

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

std::string testFolder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/localmedia-test-XXXXXX"));
    return folder.path().toStdString();
}

}  // namespace localmedia::testing
