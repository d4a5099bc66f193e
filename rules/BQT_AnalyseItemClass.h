#pragma once
// One decomposition of a hand, as a reference-counted value for result lists.

#include <array>
#include <cstdint>

#include "engine/Ref.h"
#include "rules/RulesTypes.h"

class BQT_AnalyseItemClass : public eng::Ref {
  public:
    using WeaveCards = std::array<std::array<uint8_t, 3>, 4>;

    // Copies the record; nullptr for a null record. create() is autoreleased, the other one is owned
    // by the caller.
    static BQT_AnalyseItemClass* create(const _tagAnalyseItem* item);
    static BQT_AnalyseItemClass* createWithNoAutoRelease(const _tagAnalyseItem* item);

    bool initWithStruct(const _tagAnalyseItem* item);

    uint8_t* cbWeaveKindFun() { return item_.cbWeaveKind; }
    const uint8_t* cbWeaveKindFun() const { return item_.cbWeaveKind; }
    uint8_t* cbCenterCardFun() { return item_.cbCenterCard; }
    const uint8_t* cbCenterCardFun() const { return item_.cbCenterCard; }
    WeaveCards cbCardDataFun() const;
    _tagAnalyseItem getStructFun() const { return item_; }

  protected:
    BQT_AnalyseItemClass() = default;

  private:
    _tagAnalyseItem item_{};
};
