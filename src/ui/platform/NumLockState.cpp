#include "platform/NumLockState.h"

#include <QGuiApplication>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#endif

#include <dlfcn.h>

namespace
{
#if defined(QT_FEATURE_xcb) && QT_CONFIG(xcb)
// The few X library entry points needed, looked up once; null where the library is missing.
struct CXkbFunctions
{
    using FInternAtom = unsigned long (*)(Display*, const char*, int);
    using FGetNamedIndicator = int (*)(Display*, unsigned long, int*, int*, void*, int*);

    FInternAtom m_pInternAtom = nullptr;
    FGetNamedIndicator m_pGetNamedIndicator = nullptr;

    CXkbFunctions()
    {
        void* pLibrary = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (pLibrary == nullptr)
            return;
        m_pInternAtom = reinterpret_cast<FInternAtom>(::dlsym(pLibrary, "XInternAtom"));
        m_pGetNamedIndicator =
            reinterpret_cast<FGetNamedIndicator>(::dlsym(pLibrary, "XkbGetNamedIndicator"));
    }
};
#endif
} // namespace

std::optional<bool> NumLockState()
{
#if defined(QT_FEATURE_xcb) && QT_CONFIG(xcb)
    auto* pApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (pApp == nullptr)
        return std::nullopt;
    auto* pX11 = pApp->nativeInterface<QNativeInterface::QX11Application>();
    if (pX11 == nullptr || pX11->display() == nullptr)
        return std::nullopt;
    static const CXkbFunctions s_xkb;
    if (s_xkb.m_pInternAtom == nullptr || s_xkb.m_pGetNamedIndicator == nullptr)
        return std::nullopt;
    Display* pDisplay = pX11->display();
    const unsigned long nAtom = s_xkb.m_pInternAtom(pDisplay, "Num Lock", 1);
    if (nAtom == 0)
        return std::nullopt;
    int nOn = 0;
    if (!s_xkb.m_pGetNamedIndicator(pDisplay, nAtom, nullptr, &nOn, nullptr, nullptr))
        return std::nullopt;
    return nOn != 0;
#else
    return std::nullopt;
#endif
}
