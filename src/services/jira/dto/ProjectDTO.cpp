/*
 * Reads a project, of which only the id and key are required, and converts it to a Project, with
 * fallbacks for what the answer left out.
 */
#include "services/jira/dto/ProjectDTO.h"

#include "services/jira/dto/WebAddress.h"

ProjectDTO ProjectDTO::read(const JsonReader &reader)
{
    return ProjectDTO{reader.string("id"),
                      reader.string("key"),
                      reader.optionalShortText("name"),
                      reader.optionalTextMap("avatarUrls"),
                      reader.optionalRecords<IssueTypeDTO>("issueTypes"),
                      reader.optionalString("projectTypeKey")};
}

Project ProjectDTO::model() const
{
    Project project;
    project.id = id;
    project.key = key;
    // An empty name is kept: only a missing or null one gives way to the key.
    project.name = name.value_or(key);
    // Projects only ever use the large picture.
    if (avatarUrls && avatarUrls->contains(u"48x48"_qs))
        project.avatarURL = WebAddress::parse(avatarUrls->value(u"48x48"_qs));
    for (const IssueTypeDTO &type : issueTypes.value_or(QList<IssueTypeDTO>()))
        project.issueTypes.append(type.model());
    // A missing type key compares unequal, so such a project is not a service desk.
    project.isServiceDesk = projectTypeKey == u"service_desk";
    return project;
}
