#pragma once

#include <memory>

#include "corvane/ui/bezier_path.h"
#include "corvane/ui/coder.h"
#include "corvane/ui/view.h"

namespace corvane {

// A view whose drawing is cut to a rectangle with rounded corners, and whose layer cuts its
// sublayers off at its bounds. The SDK itself never makes one; an interface file may, by name.
class RoundedLayout : public ui::View {
 public:
  explicit RoundedLayout(ui::Rect frame);
  // A view decoded from an archive; none when the archive holds no view.
  static std::shared_ptr<RoundedLayout> create(const ui::Coder& coder);

  // Clips the current graphics context to the rectangle with rounded corners, then draws as any
  // view does. Without a current context nothing is drawn.
  void draw(ui::Rect rect) override;

  void setCornerRadius(double cornerRadius) { cornerRadius_ = cornerRadius; }

 private:
  double cornerRadius_ = 0;
  // Made with the view and kept with it, though drawing builds its path afresh each time.
  ui::BezierPath clipPath_;
};

}  // namespace corvane
