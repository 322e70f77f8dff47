/*
 * Drives the profile store through resets and refreshes on a hand-moved clock, then checks which
 * owner, name and photo it shows and which changes it announces. A reset has to name the owner
 * first, because a refresh for someone else never reaches its load. The fixture counts loads and
 * records photo addresses, so a refresh that was turned away can be told from one whose reply was
 * dropped. A second fixture checks the photo download alone, against a local service.
 */
#include "TolmMac/Auth/ProfileStore.h"

#include "TolmCore/Error.h"
#include "devservice/DevService.h"
#include "testsupport/Gate.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunTask.h"

#include <QBuffer>
#include <QSignalSpy>

#include <coroutine>
#include <gtest/gtest.h>

namespace {

using tolm::AccountProfile;
using tolm::AuthUser;
using tolm::ProfileStore;
using tolm::testing::Gate;
using tolm::testing::ManualClock;
using tolm::testing::runTask;

QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ProfileStoreTest : public ::testing::Test {
protected:
    // Builds the callable that refresh runs. The count rises before the gate and the failure, so a
    // held or failed load still counts. What follows the wait is read from the closure, not from
    // the coroutine frame, so the caller must keep the callable alive until its task ends.
    ProfileStore::Load load(std::optional<AccountProfile> profile, AuthUser user, Gate* gate = nullptr,
                            bool fails = false) {
        return [this, profile, user, gate, fails]() -> QCoro::Task<ProfileStore::LoadResult> {
            ++loads;
            if (gate) {
                co_await gate->wait();
            }
            if (fails) {
                throw tolm::Error("offline");
            }
            co_return ProfileStore::LoadResult{profile, user};
        };
    }

    AuthUser ada{"ada", QString("ada@example.com"), QString("Ada L"),
                 QUrl("https://provider.example/ada.png")};
    int loads = 0;
    QList<QUrl> imageLoads;
    bool imagesFail = false;
    ManualClock clock;
    // Declared after the clock it is built with. The address is noted before the failure is
    // thrown, so failed attempts show up in imageLoads too.
    ProfileStore store{clock, [this](QUrl url) -> QCoro::Task<QImage> {
                           imageLoads.append(url);
                           if (imagesFail) {
                               throw tolm::Error("no photo");
                           }
                           co_return picture(8, 8);
                       }};
};

TEST_F(ProfileStoreTest, RunsOnlyForItsOwner) {
    runTask(store.refresh("ada", true, load(std::nullopt, ada)));
    store.reset(QString("grace"));
    runTask(store.refresh("ada", true, load(std::nullopt, ada)));
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(store.name(), std::nullopt);
}

TEST_F(ProfileStoreTest, AReplyForAnotherAccountIsDropped) {
    store.reset(QString("ada"));
    runTask(store.refresh("ada", true, load(std::nullopt, ada)));
    const AuthUser eve{"eve", QString("eve@example.com"), QString("Eve"),
                       QUrl("https://provider.example/eve.png")};
    // The refresh asks for ada but the reply carries eve's id. The load has run, so loads reaches
    // 2, yet neither her name nor her photo address may be used.
    runTask(store.refresh("ada", true, load(AccountProfile{QString("Eve"), {}, {}, {}}, eve)));
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(store.name(), QString("Ada L"));
    EXPECT_EQ(imageLoads, QList<QUrl>{*ada.avatarURL});
    EXPECT_FALSE(store.image().isNull());
}

TEST_F(ProfileStoreTest, EachFieldAnnouncesOnlyItsRealChanges) {
    QSignalSpy owner(&store, &ProfileStore::ownerChanged);
    QSignalSpy name(&store, &ProfileStore::nameChanged);
    QSignalSpy image(&store, &ProfileStore::imageChanged);
    store.reset(QString("ada"));
    EXPECT_EQ(owner.count(), 1);
    runTask(store.refresh("ada", true, load(std::nullopt, ada)));
    EXPECT_EQ(name.count(), 1);
    EXPECT_EQ(image.count(), 1);
    runTask(store.refresh("ada", true, load(std::nullopt, ada))); // the same name and photo again
    store.reset(QString("ada"));                                  // the same owner
    EXPECT_EQ(owner.count(), 1);
    // One change set the name and one cleared it. The owner stayed the same, so the repeated reset
    // cleared the name without announcing an owner.
    EXPECT_EQ(name.count(), 2); // the reset cleared it
    store.reset(std::nullopt);
    EXPECT_EQ(owner.count(), 2);
    EXPECT_EQ(name.count(), 2); // already clear
}

TEST_F(ProfileStoreTest, SpacesUnforcedRefreshesAMinuteApart) {
    store.reset(QString("ada"));
    runTask(store.refresh("ada", false, load(std::nullopt, ada)));
    // Half a minute after the first load an unforced refresh is skipped, while a forced one goes
    // through and restarts the spacing. The next advance ends exactly 60 s after that forced load,
    // which is enough.
    clock.advance(30'000);
    runTask(store.refresh("ada", false, load(std::nullopt, ada)));
    EXPECT_EQ(loads, 1);
    runTask(store.refresh("ada", true, load(std::nullopt, ada)));
    EXPECT_EQ(loads, 2);
    clock.advance(60'000);
    // A failed load counts for the spacing too and keeps what is shown.
    runTask(store.refresh("ada", false, load(std::nullopt, ada, nullptr, true)));
    runTask(store.refresh("ada", false, load(std::nullopt, ada)));
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(store.name(), QString("Ada L"));
}

TEST_F(ProfileStoreTest, ChoosesTheNameAndPhoto) {
    store.reset(QString("ada"));
    runTask(store.refresh("ada", true, load(AccountProfile{QString("  Ada  "), {}, {}, {}}, ada)));
    EXPECT_EQ(store.name(), QString("Ada"));
    EXPECT_EQ(imageLoads, QList<QUrl>{*ada.avatarURL});
    // A blank profile name falls back to the account's own name, and "none" as the photo choice
    // empties the image even though the account has an avatar address.
    runTask(store.refresh("ada", true, load(AccountProfile{QString("   "), QString("none"), {}, {}}, ada)));
    EXPECT_EQ(store.name(), QString("Ada L"));
    EXPECT_TRUE(store.image().isNull());
    runTask(store.refresh("ada", true, load(AccountProfile{}, AuthUser{"ada", {}, {}, {}})));
    EXPECT_EQ(store.name(), std::nullopt);
}

TEST_F(ProfileStoreTest, LoadsAPhotoOnceAndTriesAFailedOneAgain) {
    store.reset(QString("ada"));
    imagesFail = true;
    runTask(store.refresh("ada", true, load(std::nullopt, ada)));
    EXPECT_TRUE(store.image().isNull());
    imagesFail = false;
    runTask(store.refresh("ada", true, load(std::nullopt, ada)));
    runTask(store.refresh("ada", true, load(std::nullopt, ada)));
    // The failed attempt and the one that worked make two. The third refresh finds the photo
    // already loaded and asks for nothing.
    EXPECT_EQ(imageLoads.size(), 2);
    EXPECT_FALSE(store.image().isNull());
}

TEST_F(ProfileStoreTest, AResetDuringALoadWins) {
    store.reset(QString("ada"));
    Gate gate;
    auto late = store.refresh("ada", true, load(AccountProfile{QString("Old"), {}, {}, {}}, ada, &gate));
    store.reset(QString("ada"));
    // This refresh is unforced and the clock has not moved, so it runs only because the reset
    // dropped the spacing along with the load still waiting at the gate. Naming the same owner
    // again is enough to make that older load stale.
    runTask(store.refresh("ada", false, load(AccountProfile{QString("New"), {}, {}, {}}, ada)));
    EXPECT_EQ(loads, 2) << "the new owner's refresh is not kept waiting";
    gate.open();
    runTask(std::move(late));
    EXPECT_EQ(store.name(), QString("New"));
    EXPECT_EQ(imageLoads.size(), 1);

    // A reset to nobody empties what is shown.
    store.reset(std::nullopt);
    EXPECT_EQ(store.name(), std::nullopt);
    EXPECT_TRUE(store.image().isNull());
}

class PhotoDownload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.server().routePrefix("GET", "/photo/", [this](const auto& request, auto reply) {
            // Cuts off the seven characters of "/photo/". A name that is not one of the words
            // below is taken as the status to answer with, so "404" gives an empty 404.
            const QString what = request.path.mid(7);
            if (what == "big") {
                reply.send(200, png(picture(600, 300)), "image/png");
            } else if (what == "huge") {
                // One byte over the limit, the smallest body that has to be refused.
                reply.send(200, QByteArray(ProfileStore::maxImageBytes + 1, 'x'), "image/png");
            } else if (what == "text") {
                reply.send(200, "not an image", "image/png");
            } else {
                reply.sendEmpty(what.toInt());
            }
        });
    }

    QString failure(const QString& what) {
        QUrl url = service.origin();
        url.setPath("/photo/" + what);
        try {
            runTask(ProfileStore::downloadImage(transport, url));
        } catch (const tolm::Error& error) {
            return error.message();
        }
        return "loaded";
    }

    ManualClock clock;
    tolm::devservice::DevService service{clock};
    tolm::HttpTransport transport{clock};
};

TEST_F(PhotoDownload, ScalesDownAndRefusesWhatIsNotAPhoto) {
    QUrl url = service.origin();
    url.setPath("/photo/big");
    const QImage image = runTask(ProfileStore::downloadImage(transport, url));
    // The longer side shrinks to 256 and the proportions stay: 600 by 300 becomes 256 by 128.
    EXPECT_EQ(image.size(), QSize(256, 128));
    for (const QString what : {"304", "404", "huge", "text"}) {
        EXPECT_EQ(failure(what), "The profile photo could not be loaded.") << what.toStdString();
    }
}

} // namespace
