// The file store over HTTP: avatars where the client looks for them, voice messages, and
// nothing a request writes reaches a path it was not meant for.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "server/web/FileStore.h"
#include "tests/server_web/WebFixture.h"

namespace server::web::test {
namespace {

using WebFiles = WebFixture;

// Only the first bytes are those of a picture; the rest is plain text. The store must therefore
// accept a picture by its start and not by decoding it.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF picture bytes";
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "png bytes";
// The length 16 is needed because the header has zero bytes: without it the string would end after
// "RIFF" and one more byte. The result is 16 + n bytes long, 80 by default, and the size tests
// below count on that.
std::string wav(size_t n = 64) {
    return std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + std::string(n, 'x');
}

// The folder is the user id divided by 10000 without the remainder: user 2001 is under /avatar/0/
// and user 12345 under /avatar/1/.
std::string avatarPath(std::uint32_t user) {
    return "/avatar/" + std::to_string(user / 10000) + "/" + std::to_string(user) + "-96.jpg";
}

// The user who signs in and the path are separate arguments, so a test can let one user write to
// the address of another.
RawAnswer putAvatar(std::uint16_t port, std::uint32_t asUser, const std::string& password,
                    const std::string& path, const std::string& type, const std::string& body) {
    return httpRequest(
        port, "PUT", path,
        {{"Content-Type", type}, {"X-Mj-User", std::to_string(asUser)}, {"X-Mj-Password", password}}, body);
}

// Stores a JPEG and then a PNG under the same .jpg address, so the content type served has to
// follow the stored picture and not the name. The refused requests come after that, and the last
// read proves that none of them replaced the PNG.
TEST_F(WebFiles, AnAvatarIsStoredByItsOwnerAndServedWhereTheClientLooks) {
    EXPECT_EQ(httpRequest(server_->port(), "GET", avatarPath(kAlice), {}, "").status, 404);
    EXPECT_EQ(putAvatar(server_->port(), kAlice, passwordOf(kAlice), avatarPath(kAlice), "image/jpeg", kJpeg)
                  .status,
              201);
    const RawAnswer got = httpRequest(server_->port(), "GET", avatarPath(kAlice), {}, "");
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.headers.at("content-type"), "image/jpeg");
    EXPECT_EQ(got.body, kJpeg);
    // A PNG under the same address is served as what it is.
    EXPECT_EQ(
        putAvatar(server_->port(), kAlice, passwordOf(kAlice), avatarPath(kAlice), "image/png", kPng).status,
        201);
    EXPECT_EQ(httpRequest(server_->port(), "GET", avatarPath(kAlice), {}, "").headers.at("content-type"),
              "image/png");

    struct Case {
        const char* name;
        std::uint32_t user;
        std::string password, path, type, body;
        int status;
    };
    // Each case breaks one rule and expects the status of that rule. The next user with her own
    // right password gets 403 on Alice's address, while a wrong password gets 401. The large body
    // starts like a JPEG and exceeds the limit by the length of kJpeg, so its size alone refuses
    // it.
    const Case cases[] = {
        {"a wrong password", kAlice, "nope", avatarPath(kAlice), "image/jpeg", kJpeg, 401},
        {"somebody else's avatar", kAlice + 1, passwordOf(kAlice + 1), avatarPath(kAlice), "image/jpeg",
         kJpeg, 403},
        {"not a picture", kAlice, passwordOf(kAlice), avatarPath(kAlice), "image/jpeg", "GIF89a...", 415},
        {"a picture of another type", kAlice, passwordOf(kAlice), avatarPath(kAlice), "text/html", kJpeg,
         415},
        {"too large", kAlice, passwordOf(kAlice), avatarPath(kAlice), "image/jpeg",
         kJpeg + std::string(settings_.maxAvatarBytes, 'x'), 413},
        {"a wrong folder", kAlice, passwordOf(kAlice), "/avatar/1/" + std::to_string(kAlice) + "-96.jpg",
         "image/jpeg", kJpeg, 400},
        {"a path out of the folder", kAlice, passwordOf(kAlice), "/avatar/0/../../../etc/passwd",
         "image/jpeg", kJpeg, 400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(putAvatar(server_->port(), k.user, k.password, k.path, k.type, k.body).status, k.status);
    }
    // Without the user and password headers the answer is the same 401 as for a wrong password.
    EXPECT_EQ(httpRequest(server_->port(), "PUT", avatarPath(kAlice), {{"Content-Type", "image/jpeg"}}, kJpeg)
                  .status,
              401);
    EXPECT_EQ(httpRequest(server_->port(), "GET", avatarPath(kAlice), {}, "").body, kPng);  // unchanged
}

TEST_F(WebFiles, AvatarAndVoiceAddressesAreReadAsNumbersAndPlainNames) {
    struct Case {
        std::string rest;
        bool ok;
    };
    // A path is accepted in one spelling only: the folder must fit the id, and leading zeros are
    // refused. 4294967295 is the largest 32-bit id and belongs in folder 429496. 4294967296 would
    // wrap to 0 and then even fit its folder 0, so it has to be refused for its range.
    const Case avatars[] = {{"0/2001-96.jpg", true},
                            {"1/12345-46.jpg", true},
                            {"0/2001-96.png", false},
                            {"0/2001.jpg", false},
                            {"0/02001-96.jpg", false},
                            {"00/2001-96.jpg", false},
                            {"0/2001-0.jpg", false},
                            {"0/2001-2000.jpg", false},
                            {"0/-1-96.jpg", false},
                            {"../0/2001-96.jpg", false},
                            {"0/2001-96.jpg/x", false},
                            {"0/2001-96.jpg%00", false},
                            {"429496/4294967295-96.jpg", true},
                            {"0/4294967296-96.jpg", false}};
    for (const Case& k : avatars) {
        std::uint32_t user = 0, size = 0;
        EXPECT_EQ(parseAvatarPath(k.rest, &user, &size), k.ok) << k.rest;
    }
    // The limit of 64 characters is for the name before the extension. The extension must be .wav
    // or .amr in lower case, and it is the last one that counts, so x.wav.exe is refused.
    const Case voices[] = {{"0123abcd-1.wav", true},
                           {"a_b.amr", true},
                           {"x.WAV", false},
                           {".wav", false},
                           {"../x.wav", false},
                           {"a b.wav", false},
                           {"a/b.wav", false},
                           {"x.exe", false},
                           {"x.wav.exe", false},
                           {std::string(64, 'a') + ".wav", true},
                           {std::string(65, 'a') + ".wav", false}};
    for (const Case& k : voices) EXPECT_EQ(isVoiceName(k.rest), k.ok) << k.rest;
}

TEST_F(WebFiles, AVoiceMessageIsWrittenOnceAndReadBack) {
    const std::uint16_t port = server_->port();
    const std::string name = "/voice/0123456789abcdef-1.wav";
    EXPECT_EQ(httpRequest(port, "PUT", name, {{"Content-Type", "audio/wav"}}, wav()).status, 201);
    const RawAnswer got = httpRequest(port, "GET", name, {}, "");
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.headers.at("content-type"), "audio/wav");
    EXPECT_EQ(got.body, wav());
    // The same name again is refused: nobody replaces another player's message.
    EXPECT_EQ(httpRequest(port, "PUT", name, {{"Content-Type", "audio/wav"}}, wav(8)).status, 409);
    EXPECT_EQ(httpRequest(port, "GET", name, {}, "").body, wav());

    struct Case {
        const char* name;
        std::string path, type, body;
        int status;
    };
    // The type, the first bytes and the extension all have to agree. The AMR case has a type and
    // content that fit each other but not the .wav name. The large body is 16 bytes over the
    // limit, because wav() adds its header to the size asked for.
    const Case cases[] = {
        {"not a WAV", "/voice/b.wav", "audio/wav", "MZ executable", 415},
        {"another type", "/voice/c.wav", "application/octet-stream", wav(), 415},
        {"an AMR under a .wav name", "/voice/d.wav", "audio/amr", "#!AMR\nxxxx", 415},
        {"too large", "/voice/e.wav", "audio/wav", wav(settings_.maxVoiceBytes), 413},
        {"out of the folder", "/voice/../store.sqlite", "audio/wav", wav(), 400},
        {"no extension", "/voice/f", "audio/wav", wav(), 400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(httpRequest(port, "PUT", k.path, {{"Content-Type", k.type}}, k.body).status, k.status);
    }
    EXPECT_EQ(
        httpRequest(port, "PUT", "/voice/g.amr", {{"Content-Type", "audio/amr"}}, "#!AMR\nframes").status,
        201);
    EXPECT_EQ(httpRequest(port, "GET", "/voice/g.amr", {}, "").headers.at("content-type"), "audio/amr");
    EXPECT_EQ(httpRequest(port, "GET", "/voice/missing.wav", {}, "").status, 404);
    // The encoded slash must not lead out of the voice folder; a read like this is answered as if
    // the file did not exist.
    EXPECT_EQ(httpRequest(port, "GET", "/voice/..%2Fstore.sqlite", {}, "").status, 404);
    // Nothing but the two messages was written.
    int files = 0;
    // Looks in the folder itself, since a refused request could still have left a file behind.
    // Each regular file adds one, and the two expected are the first WAV and g.amr.
    for (const auto& e : std::filesystem::directory_iterator(server_->fileDir() + "/voice"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}

// Uses a FileStore of its own, with small limits and a separate folder, and hands it the time as
// an argument, so no waiting and no server are involved.
TEST_F(WebFiles, OldVoiceMessagesGoAndTheFolderHasALimit) {
    const std::string dir = dir_ + "/files-limited";
    FileLimits limits;
    limits.maxVoiceStoreBytes = 300;
    limits.voiceKeepSeconds = 3600;
    FileStore files(dir, limits);
    ASSERT_TRUE(files.ok());
    const std::int64_t t = now();
    // Each message takes 116 bytes: 16 of header and 100 of content. Two make 232 and fit in 300;
    // a third would make 348, hence the 507.
    EXPECT_EQ(files.putVoice("a.wav", "audio/wav", wav(100), t).status, 201);
    EXPECT_EQ(files.putVoice("b.wav", "audio/wav", wav(100), t).status, 201);
    EXPECT_EQ(files.putVoice("c.wav", "audio/wav", wav(100), t).status, 507);
    // Once the first two are old they make room, and they are no longer served.
    const std::string a = dir + "/voice/a.wav";
    // Sets both the access and the modification time two hours back, which is past the 3600
    // seconds a message is kept. The age of a message is thus read from its file.
    utimbuf old{static_cast<time_t>(t - 7200), static_cast<time_t>(t - 7200)};
    ASSERT_EQ(utime(a.c_str(), &old), 0);
    ASSERT_EQ(utime((dir + "/voice/b.wav").c_str(), &old), 0);
    // Asked before the next write, so an old message is refused even if its file has not been
    // removed yet.
    EXPECT_EQ(files.getVoice("a.wav", t).status, 404);
    // The same write that got 507 now succeeds, because storing a message first clears out the old
    // ones.
    EXPECT_EQ(files.putVoice("c.wav", "audio/wav", wav(100), t).status, 201);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(files.getVoice("c.wav", t).status, 200);
    EXPECT_LE(files.voiceBytes(), 300u);
}

}  // namespace
}  // namespace server::web::test
