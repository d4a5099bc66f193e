#pragma once
// What the runner's table shows of the chat, for the journal: each text or emoji bubble as it
// appears or changes at a seat, and the horn of a player whose voice message plays. Read from
// the desk's nodes every frame, as a player would see them.

#include <array>
#include <string>

class BQT_NetwrokProcessCenter;
class TableJournal;

class ChatWatch {
  public:
    explicit ChatWatch(TableJournal& journal) : journal_(journal) {}
    void observe(BQT_NetwrokProcessCenter* table);

  private:
    TableJournal& journal_;
    std::array<std::string, 4> text_;   // by view position - 1; "" when hidden
    std::array<std::string, 4> emoji_;  // the emoji picture shown
    std::array<bool, 4> horn_{};
};
