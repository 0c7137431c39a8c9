// Registers the UIKit classes with the runtime under the platform's names. Each class registers
// its own selectors in its own file; this one calls them, superclasses first, so the order does
// not depend on how the linker orders static initialisers. Foundation's classes exist by then:
// this library's initialisers run after those of the libraries it links.
#include "AlertController.h"
#include "Application.h"
#include "BarButtonItem.h"
#include "Color.h"
#include "Control.h"
#include "Device.h"
#include "Font.h"
#include "Image.h"
#include "ImageView.h"
#include "IndexPath.h"
#include "Label.h"
#include "LayoutConstraint.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "Screen.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "TraitCollection.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

namespace ui {

namespace {
[[maybe_unused]] const bool registered = [] {
    Responder::registerClass();
    TraitCollection::registerClass();
    View::registerClass();
    TextField::registerClass();
    Window::registerClass();
    ViewController::registerClass();
    AlertController::registerClass();
    PopoverPresentationController::registerClass();
    AlertAction::registerClass();
    Application::registerClass();
    Screen::registerClass();
    Color::registerClass();
    Device::registerClass();
    Image::registerClass();
    LayoutAnchor::registerClass();
    LayoutConstraint::registerClass();
    Font::registerClass();
    Label::registerClass();
    ImageView::registerClass();
    Control::registerClass();
    Switch::registerClass();
    BarButtonItem::registerClass();
    NavigationItem::registerClass();
    NavigationBar::registerClass();
    NavigationController::registerClass();
    ScrollView::registerClass();
    TableView::registerClass();
    TableViewCell::registerClass();
    IndexPath::registerClass();
    return true;
}();
} // namespace

} // namespace ui
