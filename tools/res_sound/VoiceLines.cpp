/*
 * Maps a voice line's table name to the Chinese text to be spoken, and a language and gender to a
 * voice, pitch and rate. A name is looked up among the fixed lines first, then as one of the nine
 * quick-chat phrases, then as a tile whose digit picks a numeral or honour. Only the quick-chat
 * phrases depend on the language; the other texts are shared by both packs. A name that fits
 * nowhere gives nullopt, and main.cpp then refuses to start.
 */
#include "tools/res_sound/VoiceLines.h"

#include <map>

namespace {

const char* const kNumerals[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
const char* const kHonours[7] = {"东风", "南风", "西风", "北风", "红中", "发财", "白板"};

// The quick-chat phrases as the table shows them, by voice language (written as they are
// spoken: espeak-ng would read a "~" out).
const char* const kMandarinPhrases[9] = {
    "怎么那么慢啊？", "怎么回事啊，今天郁闷死了", "你这不是乱打吗！", "你牌技真好！", "你简直是赌神啊！",
    "今天运气真好！", "我去，你会不会打？",       "今天点儿真背！",   "哈哈哈，爽！",
};
const char* const kDialectPhrases[9] = {
    "你在干什么玩意呢",    "咋回事啊，今个儿，郁闷死了", "你这胡求弄勒吧！",
    "你牌技真不让啊！",    "你简直是赌神啊！",           "呀，带劲得很",
    "哇，对啊 你会不会打", "今天点儿真背啊！",           "哈哈哈，爽！",
};

const std::map<std::string, std::string>& namedLines() {
    static const std::map<std::string, std::string> lines{
        {"anci", "暗次"},      {"mingci", "明次"},    {"mingci_0", "明次"},  {"mingci_1", "明次了"},
        {"pici_0", "皮次"},    {"pici_1", "皮次了"},  {"zimo_0", "自摸"},    {"zimo_1", "自摸了"},
        {"peng_0", "碰"},      {"peng_1", "碰了"},    {"peng_2", "碰一个"},  {"gang", "杠"},
        {"gang_0", "杠"},      {"gang_1", "杠了"},    {"angang", "暗杠"},    {"kaiju_0", "开局了"},
        {"kaiju_1", "开始了"}, {"likai", "我先走了"}, {"ready", "准备好了"}, {"F_6_1", "发"},
    };
    return lines;
}

// "S_3_0" -> 3 when the name is `prefix` + digit + "_" + variant digit.
int faceOf(const std::string& name, const std::string& prefix, char variant) {
    // The exact length is checked first, so the three characters read below exist.
    if (name.size() != prefix.size() + 3 || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const char face = name[prefix.size()];
    // Face 0 is refused because 0 is the answer for no match.
    if (face < '1' || face > '9' || name[prefix.size() + 1] != '_' || name[prefix.size() + 2] != variant)
        return 0;
    return face - '0';
}

}  // namespace

VoiceSettings voiceSettings(int language, int gender) {
    // Any gender but 1 gets the woman's voice, and any language but 1 the dialect.
    const bool man = gender == 1;
    if (language == 1)
        return man ? VoiceSettings{"cmn-latn-pinyin+m3", 45, 150}
                   : VoiceSettings{"cmn-latn-pinyin+f2", 62, 150};
    return man ? VoiceSettings{"cmn-latn-pinyin+m1", 30, 130} : VoiceSettings{"cmn-latn-pinyin+f4", 78, 135};
}

std::optional<std::string> voiceLineText(const std::string& name, int language) {
    if (auto it = namedLines().find(name); it != namedLines().end()) return it->second;
    if (name.size() == 6 && name.compare(0, 5, "quyu_") == 0 && name[5] >= '0' && name[5] <= '8') {
        const int i = name[5] - '0';
        return language == 1 ? kMandarinPhrases[i] : kDialectPhrases[i];
    }
    // "W_3_0" gives face 3, so kNumerals[2] makes "三万".
    if (int f = faceOf(name, "W_", '0')) return std::string(kNumerals[f - 1]) + "万";
    if (int f = faceOf(name, "S_", '0')) return std::string(kNumerals[f - 1]) + "条";
    if (int f = faceOf(name, "T_", '0')) return std::string(kNumerals[f - 1]) + "筒";
    // There are seven honours, so "F_8_0" ends as nullopt; "F_6_1" was already answered by the
    // map.
    if (int f = faceOf(name, "F_", '0'); f >= 1 && f <= 7) return kHonours[f - 1];
    return std::nullopt;
}
