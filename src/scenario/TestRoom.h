#pragma once
// Scenes built in code for checking the renderer by eye and by measurement (the tests, the
// render benchmark and the hidden `--scene TestRoom` of the app).
namespace hh {

class Scene;

// A long room seen from one end, the view tilted 12 degrees down: a red box on the floor 3.5
// units ahead fills the screen centre, lit by a point light and the flashlight on the camera;
// the far wall, 40 units away, lies in full fog above the centre.
void BuildTestRoom(Scene& scene);

// A house-sized block: a floor and `boxes` static boxes (walls, furniture) in rows, four point
// lights and the flashlight on a camera that looks over them.
void BuildBoxHouse(Scene& scene, int boxes = 300);

}  // namespace hh
