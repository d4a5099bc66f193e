/*
 * Wraps a copy of one hand decomposition in a reference-counted object; both factories go through
 * initWithStruct, whose failure on a null record becomes a null return.
 */
#include "rules/BQT_AnalyseItemClass.h"

#include <cstring>

BQT_AnalyseItemClass* BQT_AnalyseItemClass::create(const _tagAnalyseItem* item) {
    BQT_AnalyseItemClass* p = createWithNoAutoRelease(item);
    if (p) p->autorelease();
    return p;
}

BQT_AnalyseItemClass* BQT_AnalyseItemClass::createWithNoAutoRelease(const _tagAnalyseItem* item) {
    auto* p = new BQT_AnalyseItemClass();
    if (p->initWithStruct(item)) return p;
    delete p;
    return nullptr;
}

bool BQT_AnalyseItemClass::initWithStruct(const _tagAnalyseItem* item) {
    if (!item) return false;
    item_ = *item;
    return true;
}

// Returns a copy, so edits to it leave item_ unchanged, unlike writes through cbWeaveKindFun.
BQT_AnalyseItemClass::WeaveCards BQT_AnalyseItemClass::cbCardDataFun() const {
    WeaveCards out{};
    for (int i = 0; i < 4; ++i) std::memcpy(out[i].data(), item_.cbCardData[i], 3);
    return out;
}
