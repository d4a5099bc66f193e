#pragma once
// Small helpers used by many screens: number and text formatting, and the waiting overlay.

#include <string>

class CommonMethod {
  public:
    static constexpr const char* kWaitingKey = "IS_ADD_WAITING_LAYER";

    // Decimal digits; a negative number is written " - " and the digits of its magnitude.
    static std::string int2str(long long n);
    // The first n UTF-8 characters and "..." when s has more than n, else s.
    static std::string subTextStringForLenUTF8(const std::string& s, size_t n);

    // The operator's activity page: the web-service base URL and "/Mobile/newslist.html".
    static std::string GetActivityUrl();

    // Puts the overlay on the running scene unless it is there already (style 0 or 1).
    static void addWaitingLayer(int style);
    // Takes it off when present; the stored flag is cleared in every case.
    static void removeWaitingLayer();
};
