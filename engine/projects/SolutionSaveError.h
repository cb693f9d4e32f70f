#pragma once

class ProjectElement;

// A solution whose file could not be written.
class SolutionSaveError
{
public:
  explicit SolutionSaveError(ProjectElement *solution) : solution(solution) {}

  ProjectElement *solution;
};
