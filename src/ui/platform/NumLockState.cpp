#include "ui/platform/NumLockState.h"

#include <QGuiApplication>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#endif

// The indicator is read from the X display where Qt runs on X11, from the keyboard state on
// Windows; elsewhere (Wayland, macOS) the state is unknown.
#if defined(QT_FEATURE_xcb) && QT_CONFIG(xcb)
#define BREVOLI_NUMLOCK_X11 1
#include <dlfcn.h>
#elif defined(_WIN32)
#define BREVOLI_NUMLOCK_WIN32 1
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace
{
#ifdef BREVOLI_NUMLOCK_X11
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
#if defined(BREVOLI_NUMLOCK_X11)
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
#elif defined(BREVOLI_NUMLOCK_WIN32)
    return (::GetKeyState(VK_NUMLOCK) & 1) != 0;
#else
    return std::nullopt;
#endif
}
