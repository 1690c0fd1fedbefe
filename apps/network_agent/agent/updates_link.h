#pragma once
// Hands the main window's installation actions and transfers to the update
// client and the actions of agent_updates.
class wnPrincipal;

// Fills the window's ActionsLink; the objects behind it live as long as
// the window.
void LinkUpdates(wnPrincipal& window);
