// What the web service shows and remembers besides the game: login notices, share texts,
// operator settings and devices.

#include <sqlite3.h>

#include "server/store/Store.h"
#include "server/store/StoreSql.h"

namespace store {

namespace {
// Devices remembered per user; the ones seen longest ago go first.
constexpr int kDevicesKept = 10;
}  // namespace

// Looks up the one notice for this pair of type and kind. A missing row gives notFound and other
// step results give a failure, so a caller can tell "nothing to show" from a broken read.
Result<NoticeRecord> Store::loginNotice(int typeId, int kindId) {
    Statement s(db_, "SELECT show_mode, text, url FROM notices WHERE type_id = ? AND kind_id = ?");
    s.bind(1, typeId).bind(2, kindId);
    const int rc = s.step();
    if (rc == SQLITE_DONE) return Result<NoticeRecord>::notFound();
    if (rc != SQLITE_ROW) return sql::failure<NoticeRecord>(s, rc);
    NoticeRecord n;
    // The query doesn't select the two key columns, so they are filled from the arguments that
    // picked the row.
    n.typeId = typeId;
    n.kindId = kindId;
    n.showMode = static_cast<int>(s.i64(0));
    n.text = s.text(1);
    n.url = s.text(2);
    return n;
}

// Writes the notice as an upsert: the first call for a type and kind inserts, later ones overwrite
// mode, text, url and time in that same row. The conflict clause needs a unique index over
// (type_id, kind_id); SQLite rejects the statement without one.
Status Store::setLoginNotice(const NoticeRecord& n) {
    Statement s(db_,
                "INSERT INTO notices (type_id, kind_id, show_mode, text, url, updated_at) VALUES "
                "(?,?,?,?,?,?) ON CONFLICT(type_id, kind_id) DO UPDATE SET show_mode = excluded.show_mode, "
                "text = excluded.text, url = excluded.url, updated_at = excluded.updated_at");
    s.bind(1, n.typeId).bind(2, n.kindId).bind(3, n.showMode).bind(4, n.text).bind(5, n.url).bind(6, now());
    return sql::run(s);
}

Result<ShareTextRecord> Store::shareText(int kindId, const std::string& purpose) {
    Statement s(db_, "SELECT title, detail, img, url FROM share_texts WHERE kind_id = ? AND purpose = ?");
    s.bind(1, kindId).bind(2, purpose);
    const int rc = s.step();
    if (rc == SQLITE_DONE) return Result<ShareTextRecord>::notFound();
    if (rc != SQLITE_ROW) return sql::failure<ShareTextRecord>(s, rc);
    return ShareTextRecord{kindId, purpose, s.text(0), s.text(1), s.text(2), s.text(3)};
}

// Replaces the whole text for a kind and purpose. The four content columns are all overwritten, so
// an empty field in t wipes what was stored; to change one field, start from the record shareText
// returns.
Status Store::setShareText(const ShareTextRecord& t) {
    Statement s(db_,
                "INSERT INTO share_texts (kind_id, purpose, title, detail, img, url) VALUES "
                "(?,?,?,?,?,?) ON CONFLICT(kind_id, purpose) DO UPDATE SET title = excluded.title, "
                "detail = excluded.detail, img = excluded.img, url = excluded.url");
    s.bind(1, t.kindId).bind(2, t.purpose).bind(3, t.title).bind(4, t.detail).bind(5, t.img).bind(6, t.url);
    return sql::run(s);
}

// A key stored with an empty value returns that empty string; notFound means the key has no row.
Result<std::string> Store::setting(const std::string& key) {
    Statement s(db_, "SELECT value FROM settings WHERE key = ?");
    s.bind(1, key);
    const int rc = s.step();
    if (rc == SQLITE_ROW) return s.text(0);
    if (rc == SQLITE_DONE) return Result<std::string>::notFound();
    return sql::failure<std::string>(s, rc);
}

Status Store::setSetting(const std::string& key, const std::string& value) {
    Statement s(db_, "INSERT INTO settings (key, value) VALUES (?,?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    s.bind(1, key).bind(2, value);
    return sql::run(s);
}

// The upsert and the pruning share one transaction, so the new device and the removal of surplus
// ones are committed together.
Status Store::registerDevice(const DeviceRecord& d) {
    sql::Transaction tx(db_);
    if (!tx.begun()) return tx.begun();
    // Read once, so a new device starts with equal first_seen and last_seen. The update list
    // leaves out first_seen, so a known device keeps its original one.
    const std::int64_t t = now();
    Statement s(
        db_,
        "INSERT INTO devices (user_id, machine, phone, phone_version, app_version, kind_id, place_id, ios, "
        "first_seen, last_seen) VALUES (?,?,?,?,?,?,?,?,?,?) ON CONFLICT(user_id, machine) DO UPDATE SET "
        "phone = excluded.phone, phone_version = excluded.phone_version, app_version = excluded.app_version, "
        "kind_id = excluded.kind_id, place_id = excluded.place_id, ios = excluded.ios, "
        "last_seen = excluded.last_seen");
    s.bind(1, d.userId).bind(2, d.machine).bind(3, d.phone).bind(4, d.phoneVersion).bind(5, d.appVersion);
    s.bind(6, d.kindId).bind(7, d.placeId).bind(8, d.ios ? 1 : 0).bind(9, t).bind(10, t);
    if (Status st = sql::run(s); !st) return st;
    // The inner query lists the machines to keep. With ten stored and an eleventh just added it
    // returns ten, and the one with the oldest last_seen is deleted. The outer user_id condition
    // confines the delete to this user; without it other users' machines would go too.
    Statement prune(
        db_,
        "DELETE FROM devices WHERE user_id = ? AND machine NOT IN (SELECT machine FROM devices WHERE "
        "user_id = ? ORDER BY last_seen DESC, first_seen DESC LIMIT ?)");
    prune.bind(1, d.userId).bind(2, d.userId).bind(3, kDevicesKept);
    if (Status st = sql::run(prune); !st) return st;
    return tx.commit();
}

// Uses the same order as the pruning in registerDevice, latest seen first. A user without devices
// gets an empty list, not notFound.
Result<std::vector<DeviceRecord>> Store::devicesOf(std::uint32_t userId) {
    std::vector<DeviceRecord> out;
    Statement s(
        db_,
        "SELECT machine, phone, phone_version, app_version, kind_id, place_id, ios FROM devices WHERE "
        "user_id = ? ORDER BY last_seen DESC, first_seen DESC");
    s.bind(1, userId);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        DeviceRecord d;
        d.userId = userId;
        d.machine = s.text(0);
        d.phone = s.text(1);
        d.phoneVersion = s.text(2);
        d.appVersion = s.text(3);
        d.kindId = static_cast<int>(s.i64(4));
        d.placeId = static_cast<int>(s.i64(5));
        d.ios = s.i64(6) != 0;
        out.push_back(std::move(d));
    }
    // The loop also ends on an error, so a list cut short is dropped rather than returned as
    // complete.
    if (rc != SQLITE_DONE) return sql::failure<std::vector<DeviceRecord>>(s, rc);
    return out;
}

}  // namespace store
