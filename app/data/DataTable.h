#pragma once
// A shipped data table: a map from a 32-bit key to a fixed-size record, loaded from a DTBL file
// ("DTBL", uint32 record count, then the records, each starting with its key; little-endian).
// One table per record type, alive for the whole run. Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/FileUtils.h"

namespace dtbl {

inline constexpr int kLoaded = 0;
inline constexpr int kUnreadable = -1;  // missing, or shorter than its header says
inline constexpr int kBadMagic = -2;
inline constexpr int kRepeatedKey = -3;

inline uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace dtbl

// T provides: static constexpr size_t kSize; uint32_t key; static T decode(const uint8_t* p)
// reading exactly kSize bytes.
template <class T, class K = unsigned>
class DataTable {
  public:
    static DataTable& GetInstance() {
        static DataTable table;
        return table;
    }

    // 0 when every record went in; -1 unreadable, -2 not a DTBL file, -3 at the first repeated
    // key. The records before a failure stay.
    int Load(const std::string& file) {
        bool ok = false;
        const std::vector<uint8_t> data = eng::FileUtils::getInstance()->getDataFromFile(file, &ok);
        if (!ok) return dtbl::kUnreadable;
        return LoadBytes(data.data(), data.size());
    }

    int LoadBytes(const uint8_t* data, size_t len) {
        if (len < 4 || data[0] != 'D' || data[1] != 'T' || data[2] != 'B' || data[3] != 'L')
            return dtbl::kBadMagic;
        if (len < 8) return dtbl::kUnreadable;
        const uint32_t count = dtbl::readU32(data + 4);
        size_t at = 8;
        for (uint32_t i = 0; i < count; ++i, at += T::kSize) {
            if (len - at < T::kSize) return dtbl::kUnreadable;
            T record = T::decode(data + at);
            const K key = static_cast<K>(record.key);
            if (!records_.emplace(key, std::move(record)).second) return dtbl::kRepeatedKey;
        }
        return dtbl::kLoaded;
    }

    const T* Get(K key) const {
        auto it = records_.find(key);
        return it == records_.end() ? nullptr : &it->second;
    }
    size_t size() const { return records_.size(); }
    const std::map<K, T>& records() const { return records_; }
    void clear() { records_.clear(); }

  private:
    DataTable() = default;
    std::map<K, T> records_;
};
