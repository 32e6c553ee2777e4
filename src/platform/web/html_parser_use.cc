/*
 * Counts the libxml2 parses in progress in a process-wide state that is never destroyed. This lets
 * an exit handler block until they end and refuse new ones.
 */
#include "platform/web/html_parser_use.h"

#include <libxml/parser.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace corvane::platform::web {
namespace {

struct ParserState {
  std::mutex mutex;
  std::condition_variable idle;
  int parsing = 0;
  bool ending = false;
};

ParserState& parserState() {
  static auto* state = new ParserState();  // never destroyed: used until the process ends
  return *state;
}

void endParsing() {
  ParserState& state = parserState();
  std::unique_lock lock(state.mutex);
  state.ending = true;
  // Blocks the exiting thread until every admitted parse has destroyed its HtmlParserUse.
  state.idle.wait(lock, [&] { return state.parsing == 0; });
}

[[gnu::constructor]] void endParsingAtExit() { std::atexit(endParsing); }

}  // namespace

HtmlParserUse::HtmlParserUse() {
  ParserState& state = parserState();
  {
    std::lock_guard lock(state.mutex);
    // Refused uses leave admitted_ false, so their destructor does not decrement the count.
    if (state.ending) return;
    ++state.parsing;
  }
  admitted_ = true;
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
}

HtmlParserUse::~HtmlParserUse() {
  if (!admitted_) return;
  ParserState& state = parserState();
  std::lock_guard lock(state.mutex);
  // The last use to finish wakes the exit handler waiting in endParsing.
  if (--state.parsing == 0) state.idle.notify_all();
}

}  // namespace corvane::platform::web
