#pragma once
// The fourteen remote-key entries. `sendHostKey` is the full routing of one key event,
// exactly what each exported Java_com_Qantor_JniTestHelper_* entry does; hosts and tests
// call it directly. It must be called on the frame-loop thread. A key with no route, a
// key before start-up, or a key whose screen slot is empty does nothing.
#include <string>

enum class HostKey { Up1, Down1, Left1, Right1, Up2, Down2, Left2, Right2, Enter, Back, Menu, YinUp, YinDown, ShouB };

void sendHostKey(HostKey k);

// "KeyUp1" ... "KeyShouB" (the entry names' last word). False for anything else.
bool hostKeyFromName(const std::string& name, HostKey& out);
// The entry name of a key ("KeyUp1" ...).
const char* hostKeyName(HostKey k);
