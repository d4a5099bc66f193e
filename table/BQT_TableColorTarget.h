#pragma once
// What the colour chooser changes at the table: the table felt and the tile backs. The
// table controller implements it and registers itself while its table is shown.

class BQT_TableColorTarget {
  public:
    virtual ~BQT_TableColorTarget() = default;
    // Colours 0 to 2; -1 leaves that part as it is.
    virtual void ChangeTableCardCorlor(int desk, int card) = 0;
    // Recolours the ci tile board to tile colour `card`.
    virtual void changeCiColor(int card) = 0;

    // The table shown now; null when there is none.
    static BQT_TableColorTarget* current() { return current_; }
    static void setCurrent(BQT_TableColorTarget* target) { current_ = target; }

  private:
    static inline BQT_TableColorTarget* current_ = nullptr;
};
