#pragma once

#include <glib-object.h>

#include <memory>

namespace tz::shell {

template <auto release>
struct GlibRelease {
  template <class T>
  void operator()(T* owned) const {
    release(owned);
  }
};

// Sole owner of one GLib, GTK or WebKit reference or allocation, handed to `release` when dropped.
template <class T, auto release>
using GlibOwned = std::unique_ptr<T, GlibRelease<release>>;

template <class T>
using ObjectRef = GlibOwned<T, g_object_unref>;
using GlibString = GlibOwned<gchar, g_free>;
using GlibError = GlibOwned<GError, g_error_free>;
using GlibBytes = GlibOwned<GBytes, g_bytes_unref>;
using GlibVariant = GlibOwned<GVariant, g_variant_unref>;

// Lets a call that hands over what it returns through an out-parameter (GError** above all) fill
// an owner: f(..., out_param(error)). The owner is emptied first and takes the result at the end of
// the call's full expression.
template <class Owner>
class OutParam {
 public:
  explicit OutParam(Owner& owner) : owner_(owner) { owner_.reset(); }
  ~OutParam() { owner_.reset(raw_); }
  OutParam(const OutParam&) = delete;
  OutParam& operator=(const OutParam&) = delete;
  operator typename Owner::pointer *() { return &raw_; }

 private:
  Owner& owner_;
  typename Owner::pointer raw_ = nullptr;
};

template <class Owner>
OutParam<Owner> out_param(Owner& owner) {
  return OutParam<Owner>(owner);
}

}  // namespace tz::shell
