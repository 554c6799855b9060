#include "hover_frame.h"

#include <stdexcept>

namespace hover_bench {

HoverFrame::HoverFrame(bool engaged) : module_(gauge_test::modulePath("kestrel")) {
  module_.connect(host_.table());
  hover_ = module_.gauge("hover");
  if (hover_ == nullptr) throw std::runtime_error("kestrel has no gauge \"hover\"");
  stick_.attach();
  state_.x = 32768;
  stick_.setState(state_);
  hover_->parameters = "KprUp 1.2 defAlt 150";
  hover_->callback(hover_, gauge::kServiceInstall,
                   reinterpret_cast<std::uintptr_t>(module_.handle()));
  hover_->callback(hover_, gauge::kServiceConnect, 0);
  // Every variable the frame reads, set once (a first set allocates).
  for (std::int32_t id : {604, 755, 614, 86, 554, 555, 556, 70, 311, 309, 314, 128, 77}) {
    host_.set(id, 0);
  }
  host_.set(755, 100);
  host_.set(614, 40);
  host_.set(86, 30);
  host_.set(128, 9000);
  if (engaged) {
    click(13);  // ON/OFF
    click(11);  // guard
    click(12);  // HVR
  }
}

HoverFrame::~HoverFrame() { hover_->callback(hover_, gauge::kServiceKill, 0); }

void HoverFrame::click(int area) {
  gauge::MouseArea& a = hover_->mouseAreas[area];
  gauge::MouseClick record{{a.box.x, a.box.y}, hover_, &a};
  a.handler(&record, a.flags);
}

void HoverFrame::frame() {
  ++count_;
  time_ += 1.0 / 18;
  host_.set(604, time_);
  host_.set(554, 2.0 + (count_ % 64) * 0.01);
  host_.set(70, static_cast<double>(count_ % 200) - 100);
  state_.y = static_cast<std::int32_t>(count_ % 128) * -8;
  stick_.setState(state_);
  hover_->callback(hover_, gauge::kServicePreUpdate, 0);
  if ((count_ & 1023) == 0) {
    sent_ += host_.keyEvents().size();
    host_.clear();
    stick_.clearCalls();
  }
}

}  // namespace hover_bench
