#pragma once
// Connects the view toolkit to the runtime: viewables perform their action
// strings through the action manager for their bound model and bind to the
// models of the model registry; the ViewId registry is emptied at each lab
// load; the renderer factory is deleted when the application quits; the
// mouse mode reads the pointer from the window system. Called once from main.

namespace vornik {

void installViewToolkit();

} // namespace vornik
