// Verified private copies of signed files: what is refused, with which
// trust code, and that the copy runs the verified bytes whatever happens to
// the original path afterwards.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/Win32Error.h"
#include "platform/process/Process.h"
#include "platform/signature/VerifiedFile.h"
#include "platform/signature/tests/TestSigner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::VerifiedFile;
namespace win32 = platform::win32;

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Truncates and rewrites an existing file in place, following a link if the path is one. The
// temporary stream closes at the end of its statement, so the bytes are written before the mode
// changes.
void writeFile(const std::string& path, const std::string& bytes, bool executable = false) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    if (executable) {
        chmod(path.c_str(), 0755);
    }
}

// Gives each test its own temporary folder, a fresh key pair in it, and the public key parsed as a
// deployment would supply it. SetUp must run in this order: the signer writes into the folder, and
// the key comes from the signer.
class VerifiedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in this array, so it must be writable and is copied to
        // folder_ afterwards.
        char folder[] = "/tmp/verified-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        signer_ = std::make_unique<platform::testing::TestSigner>(folder_);
        ASSERT_TRUE(signer_->valid()) << "openssl genpkey";
        key_ = platform::parseSigningPublicKey(signer_->publicKeyBase64());
        ASSERT_TRUE(key_.has_value());
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    std::string folder_;
    std::unique_ptr<platform::testing::TestSigner> signer_;
    std::optional<platform::SigningPublicKey> key_;
};

// Starts each case from a correctly signed file, spoils one thing, and checks the error, the trust
// code and that a file comes back only on success.
TEST_F(VerifiedFileTest, RefusesWhatDoesNotVerify) {
    const std::string file = path("installer.bin");
    const std::string otherFolder = path("other");
    fs::create_directory(otherFolder);
    // Needs a folder of its own, because a signer's key file has a fixed name and would overwrite
    // the fixture's key.
    platform::testing::TestSigner otherSigner(otherFolder);
    ASSERT_TRUE(otherSigner.valid());

    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool withKey;
        VerifiedFile::Error error;
        std::uint32_t trustCode;
    } cases[] = {
        {"signed", [] {}, true, VerifiedFile::Error::None, win32::kSuccess},
        {"no key configured", [] {}, false, VerifiedFile::Error::NoKey,
         win32::kTrustSubjectNotTrusted},
        {"a byte changed after signing", [&] { writeFile(file, "payload bytes, version 2"); }, true,
         VerifiedFile::Error::BadSignature, win32::kTrustBadDigest},
        {"signed with another key", [&] { ASSERT_TRUE(otherSigner.sign(file)); }, true,
         VerifiedFile::Error::BadSignature, win32::kTrustBadDigest},
        {"no signature file", [&] { fs::remove(file + ".sig"); }, true,
         VerifiedFile::Error::NoSignature, win32::kTrustNoSignature},
        {"signature of 63 bytes", [&] { fs::resize_file(file + ".sig", 63); }, true,
         VerifiedFile::Error::MalformedSignature, win32::kTrustBadDigest},
        {"signature is a link",
         [&] {
             // The link leads to a good signature, so the refusal can only come from the link
             // itself.
             fs::rename(file + ".sig", path("elsewhere.sig"));
             fs::create_symlink(path("elsewhere.sig"), file + ".sig");
         },
         true, VerifiedFile::Error::MalformedSignature, win32::kTrustBadDigest},
        {"file is a link to a signed file",
         [&] {
             // Both the target and the link end up with a matching signature beside them, which
             // leaves the link as the sole reason to refuse. The open fails with ELOOP, and
             // trustCode turns that into kCantResolveFilename.
             fs::rename(file, path("target.bin"));
             fs::rename(file + ".sig", path("target.bin.sig"));
             ASSERT_TRUE(signer_->sign(path("target.bin")));
             fs::create_symlink(path("target.bin"), file);
             ASSERT_TRUE(signer_->sign(file));
         },
         true, VerifiedFile::Error::FileUnreadable, win32::kCantResolveFilename},
        {"file is a folder",
         [&] {
             // A folder can be opened for reading, so this reaches the file type check in load,
             // which supplies EACCES.
             fs::remove(file);
             fs::create_directory(file);
         },
         true, VerifiedFile::Error::FileUnreadable, win32::kAccessDenied},
        {"file is missing", [&] { fs::remove(file); }, true, VerifiedFile::Error::FileUnreadable,
         win32::kFileNotFound},
    };
    for (const Case& c : cases) {
        // The path may be a folder or a link left by the case before. remove_all handles both,
        // removes a link without touching its target, and accepts a path that doesn't exist.
        fs::remove_all(file);
        fs::remove_all(path("target.bin"));
        fs::remove_all(path("elsewhere.sig"));
        writeFile(file, "payload bytes, version 1");
        ASSERT_TRUE(signer_->sign(file)) << c.what;
        // A failed ASSERT inside prepare leaves only that lambda; the case still goes on to load.
        c.prepare();
        VerifiedFile::Result result = VerifiedFile::load(
            file, c.withKey ? key_ : std::optional<platform::SigningPublicKey>());
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_EQ(result.file.has_value(), c.error == VerifiedFile::Error::None) << c.what;
        // For None the system error is ignored, so the signed case gives kSuccess.
        EXPECT_EQ(VerifiedFile::trustCode(result.error, result.systemError), c.trustCode) << c.what;
        if (result.file) {
            EXPECT_EQ(result.file->size(), std::string("payload bytes, version 1").size());
        }
    }
}

// What happens to the path between the check and the start.
TEST_F(VerifiedFileTest, RunsTheVerifiedBytesWhateverHappensToThePath) {
    // Loads a signed script, then changes what its path leads to, and runs the loaded copy. The
    // two scripts differ only in the word they write to the marker file, so the marker tells which
    // bytes ran.
    const std::string program = path("setup.sh");
    const std::string marker = path("marker");
    const std::string verifiedScript = "#!/bin/sh\necho verified > \"$1\"\n";
    const std::string otherScript = "#!/bin/sh\necho replaced > \"$1\"\n";
    struct Case {
        const char* what;
        std::function<void()> tamper;
    } cases[] = {
        {"left alone", [] {}},
        {"another file renamed over it",
         [&] {
             // The rename puts a different file under the name and leaves the original file's own
             // bytes alone, unlike the in-place edit in the last case.
             writeFile(path("other.sh"), otherScript, true);
             fs::rename(path("other.sh"), program);
         }},
        {"a link swapped in",
         [&] {
             writeFile(path("other.sh"), otherScript, true);
             fs::remove(program);
             fs::create_symlink(path("other.sh"), program);
         }},
        {"edited in place", [&] { writeFile(program, otherScript, true); }},
    };
    for (const Case& c : cases) {
        // Removes the link left by the swap case; otherwise writeFile would write through it into
        // other.sh.
        fs::remove(program);
        // A marker left from the case before would already say "verified" and hide a script that
        // didn't run.
        fs::remove(marker);
        writeFile(program, verifiedScript, true);
        ASSERT_TRUE(signer_->sign(program));
        VerifiedFile::Result result = VerifiedFile::load(program, key_);
        ASSERT_TRUE(result.file.has_value()) << c.what;
        // Runs after load and before spawn, the time in which a changed path could matter.
        c.tamper();

        platform::SpawnOptions options;
        options.program = program;
        options.arguments = {marker};
        // The descriptor still belongs to result, which therefore has to outlive the spawn.
        options.executableFd = result.file->fd();
        platform::Process child = platform::Process::spawn(options);
        ASSERT_TRUE(child.valid()) << c.what;
        ASSERT_EQ(child.wait(60s), platform::ProcessWaitResult::Exited) << c.what;
        EXPECT_EQ(child.exitCode(), 0) << c.what;
        // echo adds the line end; the other script would leave "replaced" here.
        EXPECT_EQ(readFile(marker), "verified\n") << c.what;
    }
}

// Covers a compiled program as well as scripts, and then signed bytes that the system can't
// execute.
TEST_F(VerifiedFileTest, RunsAVerifiedProgram) {
    const std::string program = path("probe");
    // The probe is looked up in the current folder, so the test must be started from the one that
    // holds it.
    fs::copy_file(fs::current_path() / "platform_process_probe", program);
    ASSERT_TRUE(signer_->sign(program));
    VerifiedFile::Result result = VerifiedFile::load(program, key_);
    ASSERT_TRUE(result.file.has_value());
    platform::SpawnOptions options;
    options.program = program;
    options.arguments = {"exit", "7"};
    options.executableFd = result.file->fd();
    platform::Process child = platform::Process::spawn(options);
    ASSERT_TRUE(child.valid());
    ASSERT_EQ(child.wait(60s), platform::ProcessWaitResult::Exited);
    // The code 7 comes from the probe's arguments, so it shows that they reached the program and
    // that it ran.
    EXPECT_EQ(child.exitCode(), 7);

    // Bytes that are no program fail the start with the system's reason.
    const std::string text = path("notes.txt");
    // load checks the signature and not the format, so plain text verifies like anything else.
    writeFile(text, "not a program");
    ASSERT_TRUE(signer_->sign(text));
    VerifiedFile::Result notes = VerifiedFile::load(text, key_);
    ASSERT_TRUE(notes.file.has_value());
    // The options still name the runnable probe; the start has to fail because of the descriptor's
    // content alone.
    options.executableFd = notes.file->fd();
    int systemError = 0;
    platform::Process failed = platform::Process::spawn(options, nullptr, &systemError);
    EXPECT_FALSE(failed.valid());
    EXPECT_EQ(systemError, ENOEXEC);
}

}  // namespace
