#pragma once

namespace corvane::platform::web {

// The use of libxml2 for one parse. libxml2 frees its global state in a destructor of its own as
// the process ends, after the exit handlers, while the main queue may still be parsing a page. So
// an exit handler, registered as the library loads (one registered once the process is ending
// could run too late), waits for the uses under way and admits no new one. The first use admitted
// initialises the parser.
class HtmlParserUse {
 public:
  HtmlParserUse();
  ~HtmlParserUse();
  HtmlParserUse(const HtmlParserUse&) = delete;
  HtmlParserUse& operator=(const HtmlParserUse&) = delete;

  // False once the process is ending: libxml2 must not be touched then.
  bool admitted() const { return admitted_; }

 private:
  bool admitted_ = false;
};

}  // namespace corvane::platform::web
