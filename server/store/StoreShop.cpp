// Products, payment orders and their confirmation.

#include <sqlite3.h>

#include "server/store/Password.h"
#include "server/store/Store.h"
#include "server/store/StoreSql.h"

namespace store {

namespace {

// readOrder() reads these columns by position, so a change of their order or number needs the same
// change there. createOrder() inserts no paid_at; COALESCE makes a NULL there read as 0.
constexpr const char* kOrderColumns =
    "order_id, user_id, product_id, price, cards, kind_id, paid, created_at, COALESCE(paid_at, 0)";

OrderRecord readOrder(const Statement& s) {
    OrderRecord o;
    o.orderId = s.text(0);
    o.userId = static_cast<std::uint32_t>(s.i64(1));
    o.productId = static_cast<int>(s.i64(2));
    o.price = static_cast<int>(s.i64(3));
    o.cards = static_cast<int>(s.i64(4));
    o.kindId = static_cast<int>(s.i64(5));
    o.paid = s.i64(6) != 0;
    o.createdAt = s.i64(7);
    o.paidAt = s.i64(8);
    return o;
}

}  // namespace

// Only active products of the type are listed, with product_id settling ties in sort_order so the
// order stays the same from call to call. A type without products gives an empty list, not
// notFound.
Result<std::vector<ProductRecord>> Store::products(int typeId) {
    std::vector<ProductRecord> out;
    Statement s(
        db_,
        "SELECT product_id, type_id, icon_id, name, cards, price, store_id, sort_order, active FROM products "
        "WHERE type_id = ? AND active = 1 ORDER BY sort_order, product_id");
    s.bind(1, typeId);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        ProductRecord p;
        p.productId = static_cast<int>(s.i64(0));
        p.typeId = static_cast<int>(s.i64(1));
        p.iconId = static_cast<int>(s.i64(2));
        p.name = s.text(3);
        p.cards = static_cast<int>(s.i64(4));
        p.price = static_cast<int>(s.i64(5));
        p.storeId = s.text(6);
        p.sortOrder = static_cast<int>(s.i64(7));
        p.active = s.i64(8) != 0;
        out.push_back(std::move(p));
    }
    // step() also ends the loop on an error, so without this check a list cut short would pass for
    // a whole one.
    if (rc != SQLITE_DONE) return sql::failure<std::vector<ProductRecord>>(s, rc);
    return out;
}

// Creates the product or, when its product_id is there already, overwrites the other columns of
// that row in place. Any other broken constraint comes back as Refused.
Status Store::saveProduct(const ProductRecord& p) {
    Statement s(
        db_,
        "INSERT INTO products (product_id, type_id, icon_id, name, cards, price, store_id, "
        "sort_order, active) VALUES (?,?,?,?,?,?,?,?,?) ON CONFLICT(product_id) DO UPDATE SET "
        "type_id = excluded.type_id, icon_id = excluded.icon_id, name = excluded.name, cards = excluded.cards, "
        "price = excluded.price, store_id = excluded.store_id, sort_order = excluded.sort_order, "
        "active = excluded.active");
    s.bind(1, p.productId)
        .bind(2, p.typeId)
        .bind(3, p.iconId)
        .bind(4, p.name)
        .bind(5, p.cards)
        .bind(6, p.price);
    s.bind(7, p.storeId).bind(8, p.sortOrder).bind(9, p.active ? 1 : 0);
    return sql::run(s, StoreResult::Refused);
}

// Writes an unpaid order under a fresh random id and returns it. Price and cards are copied from
// the product, so a later saveProduct() changes neither what confirmOrder() expects to be paid nor
// what it credits.
Result<OrderRecord> Store::createOrder(std::uint32_t userId, const ProductRecord& product, int kindId) {
    using R = Result<OrderRecord>;
    OrderRecord o;
    o.userId = userId;
    o.productId = product.productId;
    o.price = product.price;
    o.cards = product.cards;
    o.kindId = kindId;
    o.createdAt = now();
    // Only a clash of order ids goes round again, with a new random part; a missing user or
    // another failure returns at once. The bound keeps repeated clashes from looping for ever.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string random = randomHex(16);
        if (random.empty()) return R::error("no random order id from the system");
        o.orderId = "wx" + random;
        Statement s(
            db_,
            "INSERT INTO orders (order_id, user_id, product_id, price, cards, kind_id, paid, created_at) "
            "VALUES (?,?,?,?,?,?,0,?)");
        s.bind(1, o.orderId).bind(2, userId).bind(3, o.productId).bind(4, o.price).bind(5, o.cards);
        s.bind(6, kindId).bind(7, o.createdAt);
        const int rc = s.exec();
        if (rc == SQLITE_DONE) return o;
        if (rc == SQLITE_CONSTRAINT_FOREIGNKEY) return R::notFound();  // no such user
        if (rc != SQLITE_CONSTRAINT_PRIMARYKEY) return sql::failure<OrderRecord>(s, rc);
    }
    return R::error("no free order id");
}

// Works as createOrder() does, but the caller chose the id, so a clash can't be cured by another
// try and is reported as Conflict.
Result<OrderRecord> Store::createOrderWithId(const std::string& orderId, std::uint32_t userId,
                                             const ProductRecord& product, int kindId) {
    using R = Result<OrderRecord>;
    OrderRecord o;
    o.orderId = orderId;
    o.userId = userId;
    o.productId = product.productId;
    o.price = product.price;
    o.cards = product.cards;
    o.kindId = kindId;
    o.createdAt = now();
    Statement s(db_,
                "INSERT INTO orders (order_id, user_id, product_id, price, cards, kind_id, paid, created_at) "
                "VALUES (?,?,?,?,?,?,0,?)");
    s.bind(1, o.orderId).bind(2, userId).bind(3, o.productId).bind(4, o.price).bind(5, o.cards);
    s.bind(6, kindId).bind(7, o.createdAt);
    const int rc = s.exec();
    if (rc == SQLITE_DONE) return o;
    if (rc == SQLITE_CONSTRAINT_FOREIGNKEY) return R::notFound();
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY) return R::fail(StoreResult::Conflict, "an order of that id exists");
    return sql::failure<OrderRecord>(s, rc);
}

Result<OrderRecord> Store::findOrder(const std::string& orderId) {
    const std::string text = std::string("SELECT ") + kOrderColumns + " FROM orders WHERE order_id = ?";
    Statement s(db_, text.c_str());
    s.bind(1, orderId);
    const int rc = s.step();
    if (rc == SQLITE_ROW) return readOrder(s);
    if (rc == SQLITE_DONE) return Result<OrderRecord>::notFound();
    return sql::failure<OrderRecord>(s, rc);
}

// Marks the order paid and credits its cards inside one transaction; every return before commit()
// leaves tx to roll back.
Result<OrderConfirmation> Store::confirmOrder(const std::string& orderId, int paidPrice) {
    using R = Result<OrderConfirmation>;
    // The write lock is taken before the order is read, so of two confirmations at once one
    // sees the order unpaid and the other sees it paid.
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    auto order = findOrder(orderId);
    if (!order) return R::failed(order);
    OrderConfirmation out;
    out.order = *order;
    if (order->paid) return R::fail(StoreResult::Conflict, "confirmed before");
    // An order priced 600 and confirmed with 500 is refused here, before any write, and stays
    // unpaid.
    if (paidPrice != order->price)
        return R::fail(StoreResult::Refused, "the amount paid is not the order's price");
    // The paid = 0 condition repeats the check above within the write itself, so an order that is
    // already paid matches no row; the changes() test below turns that into Conflict instead of a
    // second credit.
    Statement pay(db_, "UPDATE orders SET paid = 1, paid_at = ? WHERE order_id = ? AND paid = 0");
    pay.bind(1, now()).bind(2, orderId);
    if (Status st = sql::run(pay); !st) return R::failed(st);
    if (db_->changes() != 1) return R::fail(StoreResult::Conflict, "confirmed before");
    // The credit runs before the commit, so when it fails the paid mark is undone and the order
    // can be confirmed again later.
    auto after = changeCards(order->userId, order->cards, "order", orderId);
    if (!after) return R::failed(after);
    if (Status st = tx.commit(); !st) return R::failed(st);
    // out.order was copied before the update and still says unpaid.
    out.order.paid = true;
    out.order.paidAt = now();
    out.roomCards = *after;
    return out;
}

}  // namespace store
