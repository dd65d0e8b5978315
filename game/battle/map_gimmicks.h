// The map gimmicks that a map load sets up once its special objects stand: the switches
// numbered within their sort, the lasers' and faucets' lines taken from the edges they
// stand on.
#pragma once

struct Game;

// Numbers the switches of each sort, so that a switch's state is its index among them.
void PrepareStageObjects();
// Gives every laser and faucet its line and its pictures.
void PlaceLasersAndFaucets(Game& game);
