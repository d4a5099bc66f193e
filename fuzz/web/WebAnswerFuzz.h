#pragma once
// The fuzz entry over the web client's answer side: a SOAP answer through the completion
// (status, overlay, failure rules), the result extraction and the dispatch by tag, or a result
// text straight into the handler of a tag. Shared by the libFuzzer target and an ordinary test.
//
// Besides "never crash, never read outside a buffer" (the sanitizers' part) it checks that a
// result text survives being wrapped in an answer again, and that what the handlers post has the
// shape the screens rely on: counts that match their numbered entries, a replay with its four
// players and its round or no object at all, a product list as an array, a prepay id as a text.
//
// Input: a tag byte (an operation's tag, or one that matches nothing), a mode byte, then the data.
// Mode % 4: 0 the data is the result text; 1 the data is the whole SOAP answer; 2 the data is the
// result text, escaped into a SOAP answer; 3 like 1, delivered with the status the next byte picks.

#include <cstddef>
#include <cstdint>

// 0 when every invariant held, 1 when one broke.
int webAnswerFuzzOne(const uint8_t* data, size_t size);

// The number of tags the tag byte picks from (the last one matches no operation).
size_t webAnswerFuzzTagCount();
