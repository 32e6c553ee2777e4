/*
 * Turns HTML text into the head's markup and the body's text. The page is first checked against
 * the parse bounds and admitted as a parser use. It is then read by libxml2's HTML parser in
 * recovery mode. The two pieces are taken from the root element's direct children.
 */
#include "platform/web/html_document.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

#include "base/standard_output.h"
#include "platform/web/html_bounds.h"
#include "platform/web/html_parser_use.h"

namespace corvane::platform::web {
namespace {

using DocumentPointer = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
using OutputPointer = std::unique_ptr<xmlOutputBuffer, decltype(&xmlOutputBufferClose)>;

xmlNode* childElement(xmlNode* parent, std::string_view name) {
  if (parent == nullptr) return nullptr;
  for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
    // Compares the element name exactly, case-sensitively; the first matching direct child wins.
    if (child->type == XML_ELEMENT_NODE && reinterpret_cast<const char*>(child->name) == name) {
      return child;
    }
  }
  return nullptr;
}

std::string headHtmlOf(xmlDoc* document, xmlNode* head) {
  if (head == nullptr) return {};
  OutputPointer output(xmlAllocOutputBuffer(nullptr), &xmlOutputBufferClose);
  if (output == nullptr) return {};
  htmlNodeDumpFormatOutput(output.get(), document, head, "UTF-8", /*format=*/0);
  // Flushed before reading so that the content and size cover everything written.
  xmlOutputBufferFlush(output.get());
  return std::string(reinterpret_cast<const char*>(xmlOutputBufferGetContent(output.get())),
                     xmlOutputBufferGetSize(output.get()));
}

std::string textOf(xmlNode* node) {
  if (node == nullptr) return {};
  // xmlNodeGetContent concatenates the text of all descendants and returns a copy that must be
  // freed with xmlFree.
  std::unique_ptr<xmlChar, decltype(xmlFree)> content(xmlNodeGetContent(node), xmlFree);
  return content == nullptr ? std::string() : std::string(reinterpret_cast<char*>(content.get()));
}

}  // namespace

HtmlDocument parseHtml(std::string_view html, const std::optional<std::string>& baseUrl) {
  // The cast of the size to int for htmlReadMemory below cannot overflow once the bounds check has
  // passed.
  static_assert(kMaxHtmlBytes <= static_cast<size_t>(INT_MAX));
  if (std::optional<std::string> beyond = beyondParseBounds(html)) {
    printLine("The web view loads an empty document: " + *beyond + ".");
    return {};
  }
  HtmlParserUse parser;
  if (!parser.admitted()) return {};  // the process is ending
  constexpr int kOptions =
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
  DocumentPointer document(htmlReadMemory(html.data(), static_cast<int>(html.size()),
                                          baseUrl ? baseUrl->c_str() : nullptr, "UTF-8", kOptions),
                           &xmlFreeDoc);
  if (document == nullptr) return {};
  // A document without a root, head or body still yields empty strings, since childElement and
  // both helpers accept null.
  xmlNode* root = xmlDocGetRootElement(document.get());
  return {headHtmlOf(document.get(), childElement(root, "head")),
          textOf(childElement(root, "body"))};
}

}  // namespace corvane::platform::web
