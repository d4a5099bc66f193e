#pragma once
// The table's message hold flag: while it is set, no connection's receive pump dispatches
// anything; the messages wait in their receive queues. The application data object owns the
// flag's meaning (it wraps these calls); it lives here so that the pump can read it without
// depending on the table code. One flag per process, read and written on the main thread.

namespace BQT_MessageHold {

bool isSet();
void set(bool hold);

}  // namespace BQT_MessageHold
