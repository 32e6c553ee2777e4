#pragma once

#include <vector>

#include "corvane/export.h"
#include "corvane/ui/bezier_path.h"
#include "corvane/ui/geometry.h"

namespace corvane::ui {

// Where a view draws: a headless context keeps no pixels, only its current path and the area its
// clips leave to draw in.
class CORVANE_EXPORT GraphicsContext {
 public:
  // The context a drawing pass on this thread draws into; none outside a drawing pass.
  static GraphicsContext* current();

  // The path being built, which the next clip uses up.
  const BezierPath& path() const { return path_; }
  void addPath(const BezierPath& path) { path_.append(path); }
  // Narrows the drawing area to what the current path encloses under the rule, then starts a new,
  // empty path.
  void clip(WindingRule rule);
  // Whether drawing at the point would show: every clip so far encloses it.
  bool isDrawable(Point point) const;

 private:
  struct Clip {
    BezierPath path;
    WindingRule rule;
  };

  BezierPath path_;
  std::vector<Clip> clips_;
};

// Makes the context the current one of this thread while it lives, as a drawing pass does; the
// context current before comes back afterwards. Drawing passes nest.
class CORVANE_EXPORT CurrentGraphicsContext {
 public:
  explicit CurrentGraphicsContext(GraphicsContext& context);
  ~CurrentGraphicsContext();
  CurrentGraphicsContext(const CurrentGraphicsContext&) = delete;
  CurrentGraphicsContext& operator=(const CurrentGraphicsContext&) = delete;

 private:
  GraphicsContext* previous_;
};

}  // namespace corvane::ui
