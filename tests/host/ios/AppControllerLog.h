// Reading back what the AppController test double was sent, from C and C++.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Every class method sent since the last take, one a line ("selector {key=value, ...}"),
// and forgets them. The text stays valid until the next take.
const char* appControllerTakeCalls(void);

#ifdef __cplusplus
}
#endif
