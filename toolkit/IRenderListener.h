#pragma once

class CTranslucentWnd;

// Told by a widget drawn into a layered window that its look has changed.
class IRenderListener {
public:
    virtual ~IRenderListener() = default;
    virtual void OnRenderRequested(CTranslucentWnd* widget) = 0;
};
