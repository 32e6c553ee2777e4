#pragma once

#include <memory>

#include "corvane/export.h"
namespace corvane::ui {

// An object of the user interface that takes part in the responder chain: a view, a window or a
// view controller. Every such object lives in a std::shared_ptr (create it with
// std::make_shared): the objects refer to each other weakly where a phone platform's would
// (superviews, parents, targets, delegates) and strongly where it owns (subviews, children).
//
// The user interface belongs to the SDK's main queue: create, change and read these objects only
// from work running there (or before the SDK starts), like a phone app's main thread.
class CORVANE_EXPORT Responder : public std::enable_shared_from_this<Responder> {
 public:
  virtual ~Responder() = default;

  // The next object up the chain, or none at its end.
  virtual std::shared_ptr<Responder> nextResponder() const = 0;

 protected:
  // This object as its own type, empty when it is not (or no longer) held by a std::shared_ptr.
  template <class Self>
  std::shared_ptr<Self> sharedSelf() {
    return std::static_pointer_cast<Self>(weak_from_this().lock());
  }
  template <class Self>
  std::shared_ptr<const Self> sharedSelf() const {
    return std::static_pointer_cast<const Self>(weak_from_this().lock());
  }
};

}  // namespace corvane::ui
