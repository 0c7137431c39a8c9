#pragma once
// UIView: a rectangle in a tree of views. A view owns its subviews; the superview link is weak
// (a view never keeps its superview alive, and a destroyed superview leaves its former subviews
// without one).
//
// Registered as "UIView" with: superview, addSubview:, removeFromSuperview, subviews, frame,
// setFrame:, bounds, backgroundColor, setBackgroundColor:, alpha, setAlpha:, isHidden, setHidden:,
// tag, setTag:, window, convertRect:toView:, convertRect:fromView:, convertPoint:toView:,
// convertPoint:fromView:. Subclasses (windows, icon views) derive from this C++ type.
#include "Geometry.h"
#include "Responder.h"

#include <vector>

namespace ui {

class View : public Responder {
public:
    static void registerClass();
    View() = default;
    ~View() override;

    // None when the view is in no tree.
    Id superview() const;
    // Moves the view into this one's subviews, on top; a view already elsewhere leaves its old
    // superview first. Adding a view to itself or to one of its own subviews would make a cycle
    // and is ignored, as is none.
    void addSubview(Id view);
    void removeFromSuperview();
    // A snapshot (NSArray), bottom to top.
    Id subviews() const;
    const std::vector<Ref<View>>& subviewList() const noexcept { return subviews_; }

    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame) { frame_ = frame; }
    // The view's own coordinate space: its frame's size at origin zero.
    CGRect bounds() const { return {{0, 0}, frame_.size}; }

    Id backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Id color) { backgroundColor_ = std::move(color); }

    double alpha() const { return alpha_; }
    // Clamped to 0…1 as the platform does; a value that is not a number is ignored.
    void setAlpha(double alpha);

    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden) { hidden_ = hidden; }

    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }

    // The window at the root of this view's tree, or none.
    Id window() const;
    // The view at the root of this view's tree (itself when it has no superview).
    View* rootView() noexcept;
    const View* rootView() const noexcept;

    // A rectangle or point in this view's coordinates, in `to`'s. With none for `to`, in the
    // coordinates of the window at the root of the tree (of the root view when there is no
    // window). Views in different trees meet through the screen: each root stands at its own
    // frame's origin there, as a window does.
    CGRect convertRect(CGRect rect, const View* to) const noexcept;
    CGRect convertRectFrom(CGRect rect, const View* from) const noexcept;
    CGPoint convertPoint(CGPoint point, const View* to) const noexcept;
    CGPoint convertPointFrom(CGPoint point, const View* from) const noexcept;
    // A rectangle in this view's coordinates, in the screen's points.
    CGRect rectOnScreen(CGRect rect) const noexcept;

    // Touch handling and recorded layout (registered with the table and navigation classes, see
    // LayoutConstraint.h): constraints are kept by the view that activates them, never solved.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool on) { translatesMask_ = on; }
    std::vector<Id>& heldConstraints() noexcept { return constraints_; }

private:
    bool isDescendantOf(const View* other) const noexcept;
    // Where this view's origin stands in its root view's coordinates (its root's own frame left
    // out), and that root.
    CGPoint originInRoot(const View*& root) const noexcept;
    // Where this view's origin stands on the screen.
    CGPoint originOnScreen() const noexcept;

    View* superview_ = nullptr; // weak
    std::vector<Ref<View>> subviews_;
    CGRect frame_;
    Id backgroundColor_;
    double alpha_ = 1.0;
    bool hidden_ = false;
    int64_t tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool translatesMask_ = true;
    std::vector<Id> constraints_;
};

} // namespace ui
