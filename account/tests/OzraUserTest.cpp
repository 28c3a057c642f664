// The signed-in user's avatar against the local stand-in of the account
// service: the cache file's SHA-256 name, the 512-pixel bound, the
// 10485760-byte limit (and that a larger body is abandoned early), stale
// replies, addresses that are not http(s), and the log-out.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "account/OzraUser.h"
#include "account/tests/AccountTestSupport.h"
#include "shell/hub/ProcessValues.h"
#include "tools/account_service/LocalAccountService.h"

namespace {

using account::testing::encoded;
using account::testing::picture;
using account::testing::testApp;
using account::testing::waitUntil;
using account::testing::writeFile;
using tools::account::LocalAccountService;

// Hashes the UTF-8 bytes and gives 64 lower-case hex digits, the form used in the cache file's
// name.
QString sha256Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A PNG of `image` followed by padding up to exactly `size` bytes (a
// decoder stops at the picture's end).
QByteArray paddedPng(const QImage& image, qint64 size) {
    QByteArray bytes = encoded(image, "PNG");
    // Fills what the picture leaves: a PNG of n bytes gets size - n zeros. `size` must not be
    // smaller than n.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// The name is built from the address after trimming, so the padded address gives the same name as
// the bare one, and an address of blanks alone gives no name. The case with "ä" fixes the
// encoding: UTF-8 bytes are hashed, not Latin-1.
TEST(AvatarName, Sha256OfTheTrimmedAddress) {
    struct Case {
        const char* address;
        const char* hashed;  // null: no name
    };
    const Case cases[] = {
        {"https://cdn.example/a.png", "https://cdn.example/a.png"},
        {"  https://cdn.example/a.png\t\n", "https://cdn.example/a.png"},
        {"https://cdn.example/ä.png", "https://cdn.example/ä.png"},
        {"   ", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const QString name = OzraUser::avatarFileNameFor(QString::fromUtf8(c.address));
        if (c.hashed == nullptr) {
            EXPECT_TRUE(name.isEmpty()) << c.address;
        } else {
            EXPECT_EQ(name,
                      QStringLiteral("avatar_%1.png").arg(sha256Hex(QString::fromUtf8(c.hashed))))
                << c.address;
            // "avatar_" has 7 characters, the digest 64 and ".png" 4, together 75.
            EXPECT_EQ(name.size(), 7 + 64 + 4);
        }
    }
}

// Runs a real OzraUser against the local service, with its cache in a temporary folder. The
// signed-in account is process-wide, so it is reset before and after each test. Members are
// destroyed in reverse order: user_ goes before the service it may still be loading from, and dir_
// goes last.
class Avatar : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        signedInAccount() = SignedInAccount{};
        cacheFolder_ = dir_.filePath(QStringLiteral("avatar-cache"));
        user_.setAvatarCacheFolder(cacheFolder_);
    }
    void TearDown() override { signedInAccount() = SignedInAccount{}; }

    // Writes the bytes to disk and returns the entry that the scenario's "files" object needs to
    // serve them. The entry's key there is the name that url() puts after /files/, while the file
    // on disk carries a prefix.
    QJsonObject serve(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(QStringLiteral("served-") + name);
        EXPECT_TRUE(writeFile(path, bytes));
        return QJsonObject{{"path", path}, {"type", "image/png"}};
    }

    QString url(const QString& name) const {
        return service_.baseUrl() + QStringLiteral("/files/") + name;
    }

    // Points the account at `address`, asks for the avatar and waits until
    // the download has ended.
    void download(const QString& address) {
        signedInAccount().avatarUrl = address;
        user_.downloadAvatar();
        // A failed ASSERT leaves only this helper, and the calling test goes on. The bound of 60
        // seconds leaves room for the 64 MiB body.
        ASSERT_TRUE(waitUntil([&] { return !user_.avatarDownloadPending(); }, 60000));
    }

    QTemporaryDir dir_;
    QString cacheFolder_;
    LocalAccountService service_;
    OzraUser user_;
};

// Pictures shrink until the longer side is 512 and keep their proportions: 1024x256 is halved to
// 512x128, 200x2048 is quartered to 50x512. One that already fits, 300x300, is not enlarged.
TEST_F(Avatar, StoredUnderItsNameAtMost512Pixels) {
    struct Case {
        const char* name;
        QSize served;
        QSize stored;
    };
    const Case cases[] = {
        {"wide.png", {1024, 256}, {512, 128}},
        {"square.png", {300, 300}, {300, 300}},
        {"tall.png", {200, 2048}, {50, 512}},
    };
    QJsonObject files;
    for (const Case& c : cases) {
        files.insert(QLatin1String(c.name),
                     serve(QLatin1String(c.name),
                           encoded(picture(c.served.width(), c.served.height(), Qt::red), "PNG")));
    }
    if (!service_.start(QJsonObject{{"files", files}})) {
        // GTEST_FAIL ends the test here, so nothing below runs against a service that is not
        // there.
        GTEST_FAIL() << "the local account service could not be started";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy shown(&user_, &OzraUser::onlyUpdateUserAvtarSig);
        QSignalSpy panel(&user_, &OzraUser::updateUserInfoSig);
        signedInAccount().avatarUrl = url(QLatin1String(c.name));
        user_.downloadAvatar();
        // Waits for the signal and not for the end of the download, because the path and the file
        // checked below belong to what the signal announces.
        ASSERT_TRUE(waitUntil([&] { return shown.count() > 0; }));
        const QString expected =
            QDir(cacheFolder_)
                .filePath(
                    QStringLiteral("avatar_%1.png").arg(sha256Hex(url(QLatin1String(c.name)))));
        EXPECT_EQ(user_.cachedAvatarPath(), expected);
        // False stands for a picture of the account's own; the blank address in
        // AddressesThatAreNotFetched announces the default one with true.
        EXPECT_FALSE(shown[0][0].toBool());
        ASSERT_EQ(panel.count(), 1);
        EXPECT_FALSE(panel[0][0].toBool());
        // Read back from disk with the format named, so a file stored in another format under the
        // .png name would give a null image and fail the size check.
        const QImage stored(expected, "PNG");
        EXPECT_EQ(stored.size(), c.stored);
        EXPECT_TRUE(user_.loadCachedAvatar());
    }
}

// The limit itself is still allowed: 10485760 bytes are stored, 10485761 are not. The third body,
// 64 << 20 or 67108864 bytes, is long enough to tell a download that was cut off from one read to
// its end and then thrown away.
TEST_F(Avatar, BodyLimitIs10485760Bytes) {
    // All three bodies start with this same valid picture, so only their length can make the
    // difference.
    const QImage small = picture(64, 64, Qt::blue);
    const QJsonObject files{
        {"limit.png", serve(QStringLiteral("limit.png"), paddedPng(small, 10485760))},
        {"over.png", serve(QStringLiteral("over.png"), paddedPng(small, 10485761))},
        {"huge.png", serve(QStringLiteral("huge.png"), paddedPng(small, 64 << 20))}};
    if (!service_.start(QJsonObject{{"files", files}})) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    struct Case {
        const char* name;
        bool stored;
    };
    for (const Case& c :
         {Case{"limit.png", true}, Case{"over.png", false}, Case{"huge.png", false}}) {
        SCOPED_TRACE(c.name);
        QSignalSpy shown(&user_, &OzraUser::onlyUpdateUserAvtarSig);
        download(url(QLatin1String(c.name)));
        if (c.stored) {
            // The download can count as ended before the signal arrives, so the signal gets a wait
            // of its own.
            ASSERT_TRUE(waitUntil([&] { return shown.count() > 0; }));
            EXPECT_EQ(QImage(user_.cachedAvatarPath()).size(), QSize(64, 64));
        } else {
            EXPECT_EQ(shown.count(), 0);
            // avatarCachePath() tells where the file would lie, which makes it possible to check
            // that nothing was written there.
            EXPECT_FALSE(QFile::exists(user_.avatarCachePath(url(QLatin1String(c.name)))));
        }
    }
    // The oversized body was abandoned, not read to its end.
    ASSERT_TRUE(waitUntil([&] {
        const auto requests = service_.requestsTo(QStringLiteral("/files/huge.png"));
        // The count is compared only when it is no longer negative; a negative one would pass the
        // check below without showing anything.
        return !requests.isEmpty() && requests[0].sent >= 0;
    }));
    EXPECT_LT(service_.requestsTo(QStringLiteral("/files/huge.png"))[0].sent, 64 << 20);
}

// The gate holds the answer to old.png until the test releases it, so the account's address is
// sure to change while the request is open. A reply whose address is no longer the account's must
// end the download without a signal, a cached path or a file.
TEST_F(Avatar, StaleReplyIsDropped) {
    const QJsonObject files{
        {"old.png", serve(QStringLiteral("old.png"), encoded(picture(40, 40, Qt::green), "PNG"))}};
    if (!service_.start(
            QJsonObject{{"files", files}, {"gate", QJsonObject{{"/files/old.png", "old"}}}})) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    QSignalSpy shown(&user_, &OzraUser::onlyUpdateUserAvtarSig);
    signedInAccount().avatarUrl = url(QStringLiteral("old.png"));
    user_.downloadAvatar();
    ASSERT_TRUE(user_.avatarDownloadPending());
    // The account names another picture before the old one arrives.
    signedInAccount().avatarUrl = url(QStringLiteral("new.png"));
    ASSERT_TRUE(service_.release(QStringLiteral("old")));
    ASSERT_TRUE(waitUntil([&] { return !user_.avatarDownloadPending(); }));
    // Shows that the service did receive the request, so the empty results below come from
    // dropping the reply and not from never asking.
    ASSERT_TRUE(waitUntil(
        [&] { return !service_.requestsTo(QStringLiteral("/files/old.png")).isEmpty(); }));
    EXPECT_EQ(shown.count(), 0);
    EXPECT_TRUE(user_.cachedAvatarPath().isEmpty());
    EXPECT_FALSE(QFile::exists(user_.avatarCachePath(url(QStringLiteral("old.png")))));
}

// The first download completes, so there is a cached avatar to forget. The second never gets an
// answer, so it is sure to be open when the log-out comes. The log-out has to end it, reset the
// account and the signed-in flag, and keep the file on disk.
TEST_F(Avatar, LogOutAbortsAndClears) {
    const QJsonObject files{
        {"me.png", serve(QStringLiteral("me.png"), encoded(picture(40, 40, Qt::cyan), "PNG"))},
        {"slow.png", serve(QStringLiteral("slow.png"), encoded(picture(40, 40, Qt::cyan), "PNG"))}};
    if (!service_.start(QJsonObject{{"files", files}, {"hang", QJsonArray{"/files/slow.png"}}})) {
        GTEST_FAIL() << "the local account service could not be started";
    }
    QSignalSpy shown(&user_, &OzraUser::onlyUpdateUserAvtarSig);
    // Each value is non-empty, so the comparison with a default account after the log-out would
    // notice one that was left behind.
    signedInAccount() = SignedInAccount{
        QStringLiteral("me@example.test"), QStringLiteral("Me"),  QStringLiteral("+1"),
        url(QStringLiteral("me.png")),     QStringLiteral("u-1"), QStringLiteral("tok")};
    accountSignedIn().store(true);
    user_.downloadAvatar();
    ASSERT_TRUE(waitUntil([&] { return shown.count() > 0; }));
    const QString cached = user_.cachedAvatarPath();
    ASSERT_FALSE(cached.isEmpty());

    // A log-out while another download runs.
    signedInAccount().avatarUrl = url(QStringLiteral("slow.png"));
    user_.downloadAvatar();
    ASSERT_TRUE(user_.avatarDownloadPending());
    const int signalsBefore = shown.count();
    user_.clearAccount();
    // Checked straight after the call, with no event handled in between: the download is over when
    // clearAccount() returns.
    EXPECT_FALSE(user_.avatarDownloadPending());
    EXPECT_EQ(signedInAccount(), SignedInAccount{});
    EXPECT_FALSE(accountSignedIn().load());
    EXPECT_TRUE(user_.cachedAvatarPath().isEmpty());
    EXPECT_TRUE(QFile::exists(cached)) << "nothing deletes a cache file";
    // Gives queued events a chance to run, so a signal caused by the abort would be counted in the
    // next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), signalsBefore);
}

// A blank address means the account has no picture, so the default is announced once with true. An
// address with another scheme, or with none, is ignored without a signal. No service is started,
// as none of the cases may lead to a request.
TEST_F(Avatar, AddressesThatAreNotFetched) {
    struct Case {
        const char* address;
        bool defaultAnnounced;
    };
    const Case cases[] = {
        {"   ", true},
        {"file:///etc/hostname", false},
        {"ftp://files.example/a.png", false},
        {"not an address", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        QSignalSpy shown(&user_, &OzraUser::onlyUpdateUserAvtarSig);
        signedInAccount().avatarUrl = QString::fromLatin1(c.address);
        user_.downloadAvatar();
        // There is no wait here: the decision has to fall inside downloadAvatar() itself.
        EXPECT_FALSE(user_.avatarDownloadPending());
        ASSERT_EQ(shown.count(), c.defaultAnnounced ? 1 : 0);
        if (c.defaultAnnounced) {
            EXPECT_TRUE(shown[0][0].toBool());
        }
    }
}

// Works on the cache alone, with a file the test puts where avatarCachePath() expects it. Being
// there is not enough: the file must decode as a picture before its path is taken over.
TEST_F(Avatar, CachedFileThatIsNotAPicture) {
    signedInAccount().avatarUrl = QStringLiteral("https://cdn.example/me.png");
    const QString path = user_.avatarCachePath(signedInAccount().avatarUrl);
    ASSERT_TRUE(QDir().mkpath(cacheFolder_));
    ASSERT_TRUE(writeFile(path, QByteArray("<html>not a picture</html>")));
    EXPECT_FALSE(user_.loadCachedAvatar());
    EXPECT_TRUE(user_.cachedAvatarPath().isEmpty());
    ASSERT_TRUE(writeFile(path, encoded(picture(10, 10, Qt::black), "PNG")));
    // The same path is read again after the failure, so an earlier bad file must not be remembered
    // as a verdict on the address.
    EXPECT_TRUE(user_.loadCachedAvatar());
    EXPECT_EQ(user_.cachedAvatarPath(), path);
    // The same address with surrounding blanks shares the file.
    signedInAccount().avatarUrl = QStringLiteral("  https://cdn.example/me.png \n");
    EXPECT_TRUE(user_.loadCachedAvatar());
    EXPECT_EQ(user_.cachedAvatarPath(), path);
}

}  // namespace
