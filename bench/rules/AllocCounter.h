#pragma once

// Number of global operator new calls so far in this process (the benchmark replaces operator new).
long allocationCount();
