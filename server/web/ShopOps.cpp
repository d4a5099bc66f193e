// The shop: products, the payment help texts and WeChat payment orders. An order only asks
// for a payment; cards come when the payment is confirmed (PaymentNotify).

#include "server/web/Json.h"
#include "server/web/OperationHandlers.h"
#include "server/web/Params.h"
#include "server/web/Texts.h"
#include "server/web/WebLog.h"

namespace server::web::ops {

std::string requestProducts(CallContext& call, const Params& p) {
    static const char* kMethod = "new_RequestProducts";
    std::uint64_t type = 0, release = 0;
    if (!params::number(p.at("typeid"), 65535, &type)) return badParameter(kMethod, "typeid");
    if (!params::number(p.at("release"), 1000, &release)) return badParameter(kMethod, "release");
    // type is at most 65535 here, so the cast to int loses nothing.
    auto products = call.store.products(static_cast<int>(type));
    if (!products) return storeFailed(kMethod, products.error());
    JsonWriter j;
    j.beginObject().field("Retcode", 1).field("Messagee", "");
    j.beginObject("Content");
    // Stagestore is written as an empty array; the products found all go into Goldstore.
    j.beginArray("Stagestore").endArray();
    j.beginArray("Goldstore");
    for (const store::ProductRecord& pr : *products) {
        j.beginObject().field("Bid", pr.productId).field("IconId", pr.iconId).field("Name", pr.name);
        // The key names do not match their contents: Subject carries the number of cards, as text,
        // and Gold carries the price.
        j.field("Subject", std::to_string(pr.cards)).field("Gold", pr.price).field("Type", pr.storeId);
        j.field("Icon", "").endObject();
    }
    j.endArray();
    j.endObject().endObject();
    return j.text();
}

// Takes no parameters and needs no sign-in.
std::string getLinkInfo(CallContext& call, const Params&) {
    static const char* kMethod = "new_GetLinkInfo2";
    std::string texts[2];
    const char* keys[2] = {"link.weixin", "link.tel"};
    // keys and texts share their index: 0 is weixin, 1 is tel. A setting that is not found leaves
    // its text empty and the field is still written; a store error on either one fails the whole
    // answer.
    for (int i = 0; i < 2; ++i) {
        auto v = call.store.setting(keys[i]);
        if (!v && !v.isNotFound()) return storeFailed(kMethod, v.error());
        if (v) texts[i] = *v;
    }
    JsonWriter j;
    j.beginObject()
        .field("Retcode", 1)
        .field("Messagee", "")
        .field("weixin", texts[0])
        .field("tel", texts[1]);
    j.endObject();
    return j.text();
}

std::string weixinPay(CallContext& call, const Params& p) {
    static const char* kMethod = "Weinxinpay";
    std::uint64_t price = 0, cards = 0;
    std::uint32_t id = 0;
    // number() accepts "0", so a zero price is refused here, as a zero card count is below.
    if (!params::number(p.at("price"), 1000000, &price) || price == 0) return badParameter(kMethod, "price");
    if (!params::number(p.at("cardnum"), 1000000, &cards) || cards == 0)
        return badParameter(kMethod, "cardnum");
    if (!params::userId(p.at("userid"), &id)) return badParameter(kMethod, "userid");
    // The WeChat payment names its own kind: the game's kind with a 1 after it.
    if (p.at("kindid") != "1061") return refused(text::kWrongKind);
    auto products = call.store.products(kKind);
    if (!products) return storeFailed(kMethod, products.error());
    // Points into products, which must stay alive and unchanged until the order is made.
    const store::ProductRecord* product = nullptr;
    // Price and card count must both match one product: 30 for 60 cards does not match a product
    // of 30 for 50. The loop runs to the end, so of two equal offers the later one is taken.
    for (const auto& pr : *products)
        if (static_cast<std::uint64_t>(pr.price) == price && static_cast<std::uint64_t>(pr.cards) == cards)
            product = &pr;
    if (!product) {
        WEB_INFO("%s: no product of %llu yuan for %llu cards", kMethod,
                 static_cast<unsigned long long>(price), static_cast<unsigned long long>(cards));
        return refused(text::kNoSuchProduct);
    }
    // The order is made from the store's product record, not from the numbers the client sent. Not
    // found is read as an unknown user, since the product has just been found.
    auto order = call.store.createOrder(id, *product, 1061);
    if (order.isNotFound()) return refused(text::kNoSuchUser);
    if (!order) return storeFailed(kMethod, order.error());
    WEB_INFO("%s: order %s of user %u for product %d", kMethod, order->orderId.c_str(), id,
             product->productId);
    JsonWriter j;
    // Prepay_id carries the id of the order just created in the store.
    j.beginObject().field("Retcode", 1).field("Messagee", "").field("Prepay_id", order->orderId).endObject();
    return j.text();
}

}  // namespace server::web::ops
